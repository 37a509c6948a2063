// Instantiate: field copies, reference remapping, code defaults for unregistered state, lifecycle.
#include <gtest/gtest.h>

#include "TestComponents.h"
#include "engine/content/Instantiate.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"

using namespace engine;
using namespace content_test;

namespace {

// Copies loaded templates into a live Engine's scene and compares addresses to see where each
// reference ends up. A reference to something inside the copied tree must point to its counterpart
// in the copy, and one to anything outside must stay as it was. The engine is a member, so it
// exists before SetUp and each test starts with its own scene. Later tests use the same rule on a
// copy of a copy, on records and on a copied subtree.
class ContentInstantiate : public ::testing::Test {
protected:
    void SetUp() override {
        SetFixtureLayers();
        UseAssets(FixtureAssets());
        pair = AssetDatabase::Get().LoadTemplate("templates/pair.json");
        other = AssetDatabase::Get().LoadTemplate("templates/other.json");
        ASSERT_NE(pair, nullptr);
        ASSERT_NE(other, nullptr);
    }
    // Takes a const object yet returns a mutable Probe, so it serves templates and live copies
    // alike.
    static Probe* ProbeOf(const SceneObject& o) { return o.GetComponent<Probe>(); }
    Engine engine;
    const SceneObject* pair = nullptr;
    const SceneObject* other = nullptr;
};

TEST_F(ContentInstantiate, InternalReferencesPointToTheCopiesOutsideOnesStay) {
    SceneObject* copy = Instantiate(*pair);
    ASSERT_NE(copy, nullptr);
    SceneObject& b = copy->transform().GetChild(0)->sceneObject();
    Probe* a = ProbeOf(*copy);
    auto* loud = dynamic_cast<LoudProbe*>(ProbeOf(b));
    ASSERT_NE(loud, nullptr) << "the copy has the template's component classes";
    EXPECT_EQ(a->partner.get(), loud);
    EXPECT_EQ(loud->partner.get(), a);
    EXPECT_EQ(a->outside.get(), other) << "references to other templates are kept";
    EXPECT_EQ(a->value, 1);
    EXPECT_EQ(loud->value, 2);
    EXPECT_FLOAT_EQ(loud->volume, 3);
    EXPECT_EQ(b.transform().localPosition(), Vec3(0, 1, 0));

    // Authored event calls are remapped the same way; the one aimed at another template stays.
    ASSERT_EQ(a->onFire.authored.size(), 2u);
    EXPECT_EQ(a->onFire.authored[0].target.get(), loud);
    EXPECT_EQ(a->onFire.authored[1].target.get(), ProbeOf(*other));
    // Only the calls' targets receive the 9: B goes from 2 to 9, while its child C keeps 3.
    a->onFire.Invoke(9);
    EXPECT_EQ(loud->value, 9);
    EXPECT_EQ(ProbeOf(b.transform().GetChild(0)->sceneObject())->value, 3);
    // Had the call still aimed at the template's B, this value would be 9 as well.
    EXPECT_EQ(ProbeOf(pair->transform().GetChild(0)->sceneObject())->value, 2) << "the template is untouched";
}

TEST_F(ContentInstantiate, ReferencesToSceneObjectsAreKeptAndUnregisteredStateStartsAtDefault) {
    SceneObject* first = Instantiate(*pair);
    Probe* a = ProbeOf(*first);
    SceneObject* sceneThing = engine.scene().CreateObject("Thing");
    a->outside = sceneThing;  // a live object used as a template, with a reference out of its tree
    // Both counters are given values other than 0, so a copied value could not pass for a default.
    a->notRegistered = 5;
    a->pokes = 4;
    a->onFire.AddListener([](int) {});

    // The source is now a live object, not a template; the same remapping has to work from either.
    SceneObject* second = Instantiate(*first);
    Probe* a2 = ProbeOf(*second);
    EXPECT_EQ(a2->outside.get(), sceneThing);
    EXPECT_EQ(a2->partner.get(), ProbeOf(second->transform().GetChild(0)->sceneObject()))
        << "remapped into the new copy, not the first one";
    EXPECT_EQ(a2->notRegistered, 0);
    EXPECT_EQ(a2->pokes, 0);
    // The first object has already been awakened, so a copied count would read 2 after the new
    // object's own Awake.
    EXPECT_EQ(a2->awakeCalls, 1);
    EXPECT_EQ(a2->onFire.ListenerCount(), 0u) << "code listeners are not copied";
    EXPECT_EQ(a2->onFire.authored.size(), 2u);
}

TEST_F(ContentInstantiate, LifecycleRunsOnceParentBeforeChild) {
    EXPECT_TRUE(ProbeLog().empty()) << "templates receive no lifecycle call";
    SceneObject* copy = Instantiate(*pair);
    // Each object finishes Awake and OnEnable before its child begins, down the chain Pair, B, C.
    EXPECT_EQ(ProbeLog(), (std::vector<std::string>{"Awake Pair", "OnEnable Pair", "Awake B", "OnEnable B",
                                                    "Awake C", "OnEnable C"}));
    engine.Step(2);
    // The six entries above plus one Start for each of the three Probes; index 6 is therefore the
    // first Start.
    EXPECT_EQ(ProbeLog().size(), 9u);
    EXPECT_EQ(ProbeLog()[6], "Start Pair");
    EXPECT_EQ(copy->scene(), &engine.scene());
    // B and C hang below Pair, and templates do not join the scene, so one root remains.
    EXPECT_EQ(engine.scene().roots().size(), 1u);
}

TEST_F(ContentInstantiate, InactiveAndDisabledStateIsCopied) {
    const SceneObject* fields = AssetDatabase::Get().LoadTemplate("templates/all_fields.json");
    ASSERT_NE(fields, nullptr);
    SceneObject* copy = Instantiate(*fields);
    EXPECT_FALSE(copy->transform().FindChild("Target")->sceneObject().activeSelf());
    EXPECT_FALSE(copy->GetComponents<Probe>()[0]->IsEnabled());
    EXPECT_EQ(ProbeLog(), (std::vector<std::string>{"Awake Root"})) << "disabled: Awake only; inactive child: nothing";
    // FindChild returns a plain Transform pointer, so only the cast shows whether the derived
    // class survived the copy.
    auto* rect = dynamic_cast<TestRect*>(&copy->transform().FindChild("Rect")->transform());
    ASSERT_NE(rect, nullptr) << "a replaced transform is copied as its class";
    EXPECT_EQ(rect->size, Vec2(30, 40));
    auto* all = copy->GetComponent<AllFields>();
    EXPECT_EQ(all->range.marker.get(), &copy->transform().FindChild("Marker")->sceneObject())
        << "references inside records are remapped";
    EXPECT_EQ(all->many[0].get(), &copy->transform().FindChild("Target")->sceneObject());
    EXPECT_EQ(all->asset, fields->GetComponent<AllFields>()->asset) << "assets are shared, not copied";
}

TEST_F(ContentInstantiate, TypedFormParentAndWorldPose) {
    const Probe* tmplLoud = ProbeOf(pair->transform().GetChild(0)->sceneObject());
    SceneObject* holder = engine.scene().CreateObject("Holder");
    holder->transform().SetLocalPosition(Vec3(10, 0, 0));

    // Given a component, Instantiate copies the object that owns it and returns the matching
    // component of the copy, here B's Probe.
    Probe* copy = Instantiate(*tmplLoud, &holder->transform());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, tmplLoud);
    EXPECT_EQ(copy->sceneObject().name, "B") << "the component's object (and its children) is copied";
    EXPECT_EQ(copy->transform().parent(), &holder->transform());
    EXPECT_EQ(copy->transform().localPosition(), Vec3(0, 1, 0)) << "local pose as in the template";
    // The copied tree starts at B, so Pair is outside it although both come from the same file.
    EXPECT_EQ(copy->partner.get(), ProbeOf(*pair)) << "its partner lies outside the copied part: kept";

    // This overload takes a pose in world space. With the unrotated holder at (10, 0, 0), the
    // world position (12, 3, 4) means a local one of (2, 3, 4).
    SceneObject* placed = Instantiate(*pair, Vec3(12, 3, 4), Euler(0, 90, 0), &holder->transform());
    // Going from world to local and back can round, so the pose is compared by distance and angle.
    EXPECT_NEAR(Distance(placed->transform().position(), Vec3(12, 3, 4)), 0, 1e-5);
    EXPECT_NEAR(Angle(placed->transform().rotation(), Euler(0, 90, 0)), 0, 1e-3);
}

}  // namespace
