// Scene files: layer table, objects, instances, references across them; the build list.
#include <gtest/gtest.h>

#include "TestComponents.h"
#include "engine/content/SceneFile.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"

using namespace engine;
using namespace content_test;

namespace {

TEST(ContentScene, LoadsLayersObjectsAndInstancesThroughTheBuildList) {
    UseAssets(FixtureAssets());
    // Emptying the layer table first means the names checked below can only have come from the
    // scene file.
    Layers::Reset();
    Engine engine;
    // The broken scene holds index 0, so loading index 1 succeeds only if the index selects the
    // second entry and the first is left alone.
    SetBuildScenes({"scenes/broken_scene.json", "scenes/test_scene.json"});
    ASSERT_TRUE(engine.LoadSceneNow(1)) << AssetDatabase::Get().errors().front();

    EXPECT_EQ(Layers::Name(8), "Ground");
    EXPECT_EQ(Layers::NameToLayer("Character"), 9);
    Scene& scene = engine.scene();
    ASSERT_EQ(scene.roots().size(), 3u);
    SceneObject* floor = scene.Find("Floor");
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(floor->layer(), 8);
    EXPECT_EQ(floor->GetComponent<AllFields>()->mask, LayerMask::Of(8));

    Probe* manager = scene.Find("Manager")->GetComponent<Probe>();
    SceneObject* level = scene.roots()[2].get();
    // The reference crosses from a plain object into the instance at root 2, so it must resolve to
    // the very Probe on that instance's nested Door, not to a copy.
    EXPECT_EQ(manager->partner.get(), level->transform().FindPath("Gate 1/Door")->sceneObject().GetComponent<Probe>());
    EXPECT_EQ(manager->awakeCalls, 1);
    EXPECT_EQ(level->scene(), &scene);
}

TEST(ContentScene, ABrokenSceneAddsNothingAndSaysWhy) {
    UseAssets(FixtureAssets());
    Engine engine;
    SetBuildScenes({"scenes/broken_scene.json"});
    EXPECT_FALSE(engine.LoadSceneNow(0));
    EXPECT_TRUE(engine.scene().roots().empty());
    // UseAssets emptied this log, so any entry would come from the failed load.
    EXPECT_TRUE(ProbeLog().empty()) << "no lifecycle reached the half-built objects";
    const auto& errors = AssetDatabase::Get().errors();
    ASSERT_EQ(errors.size(), 2u);
    // The path counts from zero: second object, first component.
    EXPECT_EQ(errors[0], "scenes/broken_scene.json: /objects/1/components/0/value: expected a whole number, got \"lots\"");
    EXPECT_EQ(errors[1], "scene scenes/broken_scene.json was not loaded");

    // Errors accumulate across loads, so the newest one is read from the back.
    EXPECT_FALSE(engine.LoadSceneNow(3));
    EXPECT_EQ(AssetDatabase::Get().errors().back(), "scene index 3 is not in the build list (1 scenes)");
}

}  // namespace
