// Registration and liveness of the two scene singleton variants.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "game/common/SceneSingleton.h"
#include "game/common/tovra/SceneSingleton.h"

using engine::Engine;
using engine::SceneObject;

namespace {

// Adds managers to scene objects and reads the static instance slot of their class to see which
// one holds it. The slots outlast any one test's Engine, so a test relies on managers from earlier
// tests reading as empty once their scene is gone. In the game variant a duplicate goes on running
// without the slot; in the Tovra variant its whole object is destroyed. Destroy takes effect at
// the end of a frame, so tests step before checking its result, while DestroyImmediate needs no
// step.
struct GameMgr : SceneSingleton<GameMgr> {
    int updates = 0;
    void Update() override { ++updates; }
};
struct OtherGameMgr : SceneSingleton<OtherGameMgr> {};
// Must stay out of the scenes of these tests: its slot is static, and one test expects to find it
// empty.
struct NeverCreated : SceneSingleton<NeverCreated> {};
// Forgets the base step: the slot is never cleared, so only the liveness test empties it.
struct ForgetfulMgr : SceneSingleton<ForgetfulMgr> {
    void OnDestroy() override {}
};
struct LibMgr : Tovra::SceneSingleton<LibMgr> {};

TEST(SceneSingleton, ReadingBeforeAnyInstanceIsEmptyAndCreatesNothing) {
    Engine e;
    EXPECT_FALSE(NeverCreated::instance);
    EXPECT_EQ(NeverCreated::instance.get(), nullptr);
    EXPECT_TRUE(e.scene().roots().empty());
}

TEST(SceneSingleton, FirstInstanceKeepsSlotAndDuplicateStaysAliveAndRuns) {
    Engine e;
    auto* first = e.scene().CreateObject("First")->AddComponent<GameMgr>();
    auto* second = e.scene().CreateObject("Second")->AddComponent<GameMgr>();
    auto* other = e.scene().CreateObject("Other")->AddComponent<OtherGameMgr>();
    e.Step(3);

    EXPECT_EQ(GameMgr::instance.get(), first);
    EXPECT_EQ(OtherGameMgr::instance.get(), other) << "each concrete class has its own slot";
    ASSERT_TRUE(second->IsAlive());
    EXPECT_EQ(second->updates, 3);
    EXPECT_EQ(first->updates, 3);
}

TEST(SceneSingleton, DestroyingDuplicateLeavesSlotAndDestroyingRegisteredEmptiesIt) {
    Engine e;
    auto* first = e.scene().CreateObject("First")->AddComponent<GameMgr>();
    auto* second = e.scene().CreateObject("Second")->AddComponent<GameMgr>();

    // The duplicate goes first: its destruction must not clear a slot that names another manager.
    engine::Destroy(&second->sceneObject());
    e.Step(1);
    EXPECT_EQ(GameMgr::instance.get(), first);

    engine::Destroy(&first->sceneObject());
    EXPECT_EQ(GameMgr::instance.get(), first) << "deferred destruction: still registered this frame";
    e.Step(1);
    EXPECT_FALSE(GameMgr::instance);

    // An emptied slot goes to the next manager added.
    auto* third = e.scene().CreateObject("Third")->AddComponent<GameMgr>();
    EXPECT_EQ(GameMgr::instance.get(), third);
}

TEST(SceneSingleton, DestroyedInstanceReadsEmptyEvenIfItsSlotWasNeverCleared) {
    Engine e;
    auto* first = e.scene().CreateObject("First")->AddComponent<ForgetfulMgr>();
    ASSERT_EQ(ForgetfulMgr::instance.get(), first);
    engine::DestroyImmediate(&first->sceneObject());
    EXPECT_FALSE(ForgetfulMgr::instance);

    // The slot still holds the destroyed manager here, so registration must treat a dead entry
    // like an empty one.
    auto* second = e.scene().CreateObject("Second")->AddComponent<ForgetfulMgr>();
    EXPECT_EQ(ForgetfulMgr::instance.get(), second);
}

TEST(SceneSingleton, SceneReloadRegistersTheNewScenesManager) {
    Engine e;
    std::vector<GameMgr*> made;
    e.SetSceneLoader([&](engine::Scene& scene, int) {
        made.push_back(scene.CreateObject("Managers")->AddComponent<GameMgr>());
        return true;
    });
    e.LoadSceneNow(0);
    ASSERT_EQ(GameMgr::instance.get(), made.at(0));
    // The load is carried out by the Step that follows, which gives made a second entry. The first
    // manager must no longer hold the slot by then, or the new one would count as a duplicate.
    e.RequestSceneLoad(0);
    e.Step(1);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(GameMgr::instance.get(), made[1]);
}

TEST(TovraSceneSingleton, DuplicatesWholeObjectIsDestroyedAtFrameEndAndSlotKept) {
    Engine e;
    auto* first = e.scene().CreateObject("First")->AddComponent<LibMgr>();
    SceneObject* dupObject = e.scene().CreateObject("Duplicate");
    // Refs are used because they read as false once their target is destroyed, where a raw pointer
    // would be left dangling.
    engine::Ref<SceneObject> dupChild(dupObject->CreateChild("Child"));
    engine::Ref<LibMgr> dup(dupObject->AddComponent<LibMgr>());
    engine::Ref<SceneObject> dupRef(dupObject);

    EXPECT_EQ(LibMgr::instance.get(), first);
    EXPECT_TRUE(dupRef) << "destruction is deferred to the end of the frame";
    e.Step(1);
    EXPECT_FALSE(dupRef);
    EXPECT_FALSE(dupChild);
    EXPECT_FALSE(dup);
    EXPECT_EQ(LibMgr::instance.get(), first) << "the rejected newcomer's destruction leaves the slot";
}

TEST(TovraSceneSingleton, DestroyedInstanceIsReplacedByNextNewcomer) {
    Engine e;
    auto* first = e.scene().CreateObject("First")->AddComponent<LibMgr>();
    engine::DestroyImmediate(&first->sceneObject());
    EXPECT_FALSE(LibMgr::instance);
    auto* second = e.scene().CreateObject("Second")->AddComponent<LibMgr>();
    // A rejected manager would be gone after this step, so the liveness check below proves that
    // second was accepted.
    e.Step(1);
    EXPECT_EQ(LibMgr::instance.get(), second);
    EXPECT_TRUE(second->IsAlive());
}

}  // namespace
