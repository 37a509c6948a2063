#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "support/Recorder.h"

using engine::Engine;
using engine::SceneObject;
using Log = std::vector<std::string>;
using test::AddRecorder;

namespace {

std::unique_ptr<SceneObject> Tree(Log& log) {
    // A(recorders a1, a2) with children B and C; C inactive.
    auto a = std::make_unique<SceneObject>("A");
    AddRecorder(*a, log, "a1");
    AddRecorder(*a, log, "a2");
    auto* b = a->CreateChild("B");
    AddRecorder(*b, log, "b");
    auto* c = a->CreateChild("C");
    AddRecorder(*c, log, "c");
    c->SetActive(false);
    return a;
}

TEST(Lifecycle, AdoptRunsAwakeThenEnableParentFirstAndSkipsInactive) {
    Log log;  // outlives the engine: recorders write to it while the scene is torn down
    Engine e;
    auto tree = Tree(log);
    EXPECT_TRUE(log.empty()) << "objects outside a scene get no lifecycle calls";
    e.scene().Adopt(std::move(tree));
    EXPECT_EQ(log, (Log{"Awake a1", "OnEnable a1", "Awake a2", "OnEnable a2", "Awake b", "OnEnable b"}));
    log.clear();
    e.Frame(0.01f);
    EXPECT_EQ(log, (Log{"Start a1", "Start a2", "Start b"}));
}

TEST(Lifecycle, InactiveObjectAwakensOnFirstActivation) {
    Log log;  // outlives the engine: recorders write to it while the scene is torn down
    Engine e;
    SceneObject* a = e.scene().Adopt(Tree(log));
    log.clear();
    SceneObject* c = &a->transform().FindChild("C")->sceneObject();
    c->SetActive(true);
    EXPECT_EQ(log, (Log{"Awake c", "OnEnable c"}));
    log.clear();
    c->SetActive(false);
    c->SetActive(true);
    EXPECT_EQ(log, (Log{"OnDisable c", "OnEnable c"})) << "Awake runs once";
}

TEST(Lifecycle, SceneLoadHonoursExecutionOrderAcrossObjects) {
    Log log;  // outlives the engine: recorders write to it while the scene is torn down
    Engine e;
    std::vector<std::unique_ptr<SceneObject>> roots;
    roots.push_back(std::make_unique<SceneObject>("X"));
    AddRecorder(*roots.back(), log, "x");
    roots.push_back(std::make_unique<SceneObject>("Pool"));
    AddRecorder(*roots.back(), log, "pool", INT32_MIN);
    e.scene().Load(std::move(roots));
    EXPECT_EQ(log, (Log{"Awake pool", "OnEnable pool", "Awake x", "OnEnable x"}));
}

TEST(Lifecycle, DisabledComponentAwakesButDoesNotEnableOrStart) {
    Log log;  // outlives the engine: recorders write to it while the scene is torn down
    Engine e;
    auto o = std::make_unique<SceneObject>("O");
    auto* r = AddRecorder(*o, log, "r");
    r->SetEnabled(false);
    e.scene().Adopt(std::move(o));
    e.Step(2, 0.02f);
    EXPECT_EQ(log, (Log{"Awake r"}));
    r->SetEnabled(true);
    e.Frame(0.02f);
    EXPECT_EQ(log, (Log{"Awake r", "OnEnable r", "Start r"}));
}

TEST(Lifecycle, PerFrameOrderFollowsExecutionOrderThenStartOrder) {
    Log log;  // outlives the engine: recorders write to it while the scene is torn down
    Engine e;
    SceneObject* o = e.scene().CreateObject("O");
    auto* late = AddRecorder(*o, log, "late", 10);
    auto* first = AddRecorder(*o, log, "first");
    auto* second = AddRecorder(*o, log, "second");
    for (auto* r : {late, first, second}) r->recordFrames = true;
    e.Frame(0.02f);
    log.clear();
    e.Frame(0.02f);
    EXPECT_EQ(log, (Log{"FixedUpdate first", "FixedUpdate second", "FixedUpdate late", "Update first",
                        "Update second", "Update late", "LateUpdate first", "LateUpdate second",
                        "LateUpdate late"}));
}

TEST(Lifecycle, ComponentAddedDuringFrameStartsBeforeTheNextPassThatReachesIt) {
    struct Spawner : engine::Behaviour {
        Log* log;
        bool done = false;
        void Update() override {
            if (done) return;
            done = true;
            auto* r = AddRecorder(sceneObject(), *log, "new");
            r->recordFrames = true;
        }
    };
    Log log;  // outlives the engine: recorders write to it while the scene is torn down
    Engine e;
    SceneObject* o = e.scene().CreateObject("O");
    o->AddComponent<Spawner>()->log = &log;
    e.Frame(0.02f);
    EXPECT_EQ(log, (Log{"Awake new", "OnEnable new", "Start new", "LateUpdate new"}))
        << "added during Update: no Update this frame, but Start before LateUpdate";
}

TEST(Lifecycle, DestroyIsDeferredToTheEndOfTheFrameChildrenFirst) {
    struct Killer : engine::Behaviour {
        SceneObject* victim = nullptr;
        bool aliveAfterCall = false;
        void Update() override {
            if (!victim) return;
            engine::Destroy(victim);
            aliveAfterCall = victim->IsAlive() && victim->transform().parent() != nullptr;
            victim = nullptr;
        }
    };
    Log log;  // outlives the engine: recorders write to it while the scene is torn down
    Engine e;
    SceneObject* root = e.scene().CreateObject("Root");
    SceneObject* p = root->CreateChild("P");
    AddRecorder(*p, log, "p");
    SceneObject* k = p->CreateChild("K");
    AddRecorder(*k, log, "k");
    auto* killer = root->AddComponent<Killer>();
    killer->victim = p;
    engine::Ref<SceneObject> ref(p);
    e.Frame(0.02f);
    EXPECT_TRUE(killer->aliveAfterCall);
    EXPECT_FALSE(ref);
    EXPECT_EQ(root->transform().childCount(), 0);
    Log tail(log.end() - 4, log.end());
    EXPECT_EQ(tail, (Log{"OnDisable k", "OnDestroy k", "OnDisable p", "OnDestroy p"}));
}

TEST(Lifecycle, DestroyingAComponentRemovesOnlyIt) {
    Log log;  // outlives the engine: recorders write to it while the scene is torn down
    Engine e;
    SceneObject* o = e.scene().CreateObject("O");
    auto* a = AddRecorder(*o, log, "a");
    AddRecorder(*o, log, "b");
    engine::DestroyImmediate(a);
    EXPECT_EQ(o->GetComponents<test::Recorder>().size(), 1u);
    EXPECT_TRUE(o->IsAlive());
    EXPECT_EQ(log.back(), "OnDestroy a");
}

TEST(Lifecycle, NeverAwokenComponentGetsNoOnDestroy) {
    Log log;  // outlives the engine: recorders write to it while the scene is torn down
    Engine e;
    SceneObject* o = e.scene().CreateObject("O");
    SceneObject* c = o->CreateChild("C");
    c->SetActive(false);
    AddRecorder(*c, log, "c");
    engine::DestroyImmediate(o);
    EXPECT_TRUE(log.empty());
}

TEST(Lifecycle, ReparentingUnderInactiveParentDisables) {
    Log log;  // outlives the engine: recorders write to it while the scene is torn down
    Engine e;
    SceneObject* hidden = e.scene().CreateObject("Hidden");
    hidden->SetActive(false);
    SceneObject* o = e.scene().CreateObject("O");
    AddRecorder(*o, log, "o");
    log.clear();
    o->transform().SetParent(&hidden->transform());
    EXPECT_EQ(log, (Log{"OnDisable o"}));
    EXPECT_EQ(e.scene().roots().size(), 1u);
}

TEST(Lifecycle, LookupsFollowTheDocumentedOrder) {
    Log log;  // outlives the engine: recorders write to it while the scene is torn down
    Engine e;
    SceneObject* a = e.scene().Adopt(Tree(log));
    SceneObject* c = &a->transform().FindChild("C")->sceneObject();
    auto* cRec = c->GetComponent<test::Recorder>();
    EXPECT_EQ(a->GetComponentInChildren<test::Recorder>()->label, "a1") << "self first";
    EXPECT_EQ(a->GetComponentsInChildren<test::Recorder>().size(), 3u) << "inactive C skipped";
    EXPECT_EQ(a->GetComponentsInChildren<test::Recorder>(true).size(), 4u);
    EXPECT_EQ(cRec->GetComponentInParent<test::Recorder>(), cRec);
    EXPECT_EQ(e.scene().FindObjectsOfType<test::Recorder>().size(), 3u);
    EXPECT_EQ(a->transform().FindChild("B")->sceneObject().name, "B");
    EXPECT_EQ(a->transform().FindChild("Nope"), nullptr);
}

}  // namespace

namespace {
// Handles only the messages in its mask and logs every call it gets.
class Narrow : public engine::Behaviour {
public:
    Narrow(Log& log, std::string name, unsigned messages)
        : m_log(log), m_name(std::move(name)), m_messages(messages) {}
    unsigned FrameMessages() const override { return m_messages; }
    void FixedUpdate() override { m_log.push_back("FixedUpdate " + m_name); }
    void Update() override { m_log.push_back("Update " + m_name); }
    void LateUpdate() override { m_log.push_back("LateUpdate " + m_name); }

private:
    Log& m_log;
    std::string m_name;
    unsigned m_messages;
};
}  // namespace

TEST(Lifecycle, PassesCallOnlyTheBehavioursThatHandleTheirMessageInTheSameOrder) {
    using B = engine::Behaviour;
    Log log;
    Engine e;
    SceneObject* o = e.scene().CreateObject("O");
    o->AddComponent<Narrow>(log, "all", B::AllFrameMessages);
    o->AddComponent<Narrow>(log, "none", 0u);
    o->AddComponent<Narrow>(log, "update", B::UpdateMessage);
    o->AddComponent<Narrow>(log, "fixed+late", B::FixedUpdateMessage | B::LateUpdateMessage);
    e.Frame(0.02f);
    log.clear();
    e.Frame(0.02f);
    EXPECT_EQ(log, (Log{"FixedUpdate all", "FixedUpdate fixed+late", "Update all", "Update update",
                        "LateUpdate all", "LateUpdate fixed+late"}));
    // A destroyed behaviour leaves every list it was on.
    engine::Destroy(o->GetComponent<Narrow>());
    e.Frame(0.02f);
    log.clear();
    e.Frame(0.02f);
    EXPECT_EQ(log, (Log{"FixedUpdate fixed+late", "Update update", "LateUpdate fixed+late"}));
}

namespace {
Log* g_batchLog = nullptr;
void LogBatch(engine::Scene&) {
    if (g_batchLog) g_batchLog->push_back("batch");
}
}  // namespace

// A class's one call per update pass: after the pass's pending starts (a behaviour added since
// the last frame has started), before any Update, in the update pass only, once however often
// the class adds it.
TEST(Lifecycle, AnUpdateBatchRunsOncePerUpdatePassBeforeEveryUpdate) {
    using B = engine::Behaviour;
    Log log;
    g_batchLog = &log;
    engine::Scene::AddUpdateBatch(&LogBatch);
    engine::Scene::AddUpdateBatch(&LogBatch);
    {
        Engine e;
        SceneObject* o = e.scene().CreateObject("O");
        o->AddComponent<Narrow>(log, "all", B::AllFrameMessages);
        e.Frame(0.02f);
        log.clear();
        e.Frame(0.02f);
        EXPECT_EQ(log, (Log{"FixedUpdate all", "batch", "Update all", "LateUpdate all"}));
        log.clear();
        AddRecorder(*o, log, "late");
        log.clear();  // its Awake and OnEnable
        e.Frame(0.0f);  // no fixed step
        ASSERT_GE(log.size(), 2u);
        EXPECT_EQ(log[0], "Start late");
        EXPECT_EQ(log[1], "batch");
    }
    g_batchLog = nullptr;
}
