// Authored event calls resolved against registered methods.
#include <gtest/gtest.h>

#include "TestComponents.h"
#include "engine/content/Instantiate.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"

using namespace engine;
using namespace content_test;

namespace {

// Loads one template whose root Probe holds authored onFire calls, instantiates it under a live
// Engine, then reads from the named children what each call did. The child pointers are taken
// before the first Invoke because the later checks look at the same objects.
TEST(ContentEvents, CallsRegisteredMethodsWithFixedOrPassedArguments) {
    UseAssets(FixtureAssets());
    const SceneObject* tmpl = AssetDatabase::Get().LoadTemplate("templates/events.json");
    ASSERT_NE(tmpl, nullptr) << AssetDatabase::Get().errors().front();
    Engine engine;
    SceneObject* board = Instantiate(*tmpl);
    auto child = [&](const char* name) { return &board->transform().FindChild(name)->sceneObject(); };
    Probe* p = child("P")->GetComponent<Probe>();
    Probe* q = child("Q")->GetComponent<Probe>();
    // GetComponent<Probe>() also matches derived components, and the cast confirms the class the
    // template built.
    auto* loud = dynamic_cast<LoudProbe*>(child("Loud")->GetComponent<Probe>());
    SceneObject* barrier = child("Barrier");

    board->GetComponent<Probe>()->onFire.Invoke(4);
    EXPECT_EQ(p->value, 7) << "the fixed argument replaces the event's";
    EXPECT_FLOAT_EQ(p->amount, 4) << "without one, the event's argument is passed (int to float)";
    EXPECT_EQ(p->said, "hi");
    EXPECT_EQ(p->linked.get(), q) << "an object argument picks the parameter's component";
    EXPECT_EQ(loud->said, "LOUD") << "a base class's method runs the override";
    EXPECT_FALSE(barrier->activeSelf()) << "objects offer SetActive";
    EXPECT_FALSE(q->IsEnabled()) << "behaviours offer SetEnabled";

    // p must not be read after this; the check after the second Invoke goes through loud, whose
    // object is still alive.
    DestroyImmediate(p);
    board->GetComponent<Probe>()->onFire.Invoke(1);  // calls aimed at a destroyed target are skipped
    EXPECT_EQ(loud->said, "LOUD");
}

}  // namespace
