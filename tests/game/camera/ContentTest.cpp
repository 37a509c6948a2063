// A camera rig authored in content: field and enum names, references into the template, and
// the copy working on its own anchors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/anim/Animator.h"
#include "engine/content/AssetDatabase.h"
#include "engine/content/Instantiate.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/camera/CameraManager.h"
#include "game/camera/TransformSmoothFollower.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

// Writes a camera rig as JSON into a temporary asset folder, loads it as a template and
// instantiates it. The test then checks that names became enum values, that references by id lead
// to objects inside the copy, and that the copy's manager moves its own camera. The ids in "ref"
// match the "id" of a child, and the order of viewDatas here is the order the test reads back.
constexpr const char* RIG = R"({
  "name": "Camera Rig",
  "components": [
    { "type": "TransformSmoothFollower", "m_updateType": "LateUpdate", "smoothness": 0.25, "minYHeight": 1 },
    { "type": "CameraManager", "curve": {"curve": "linear"}, "viewChangeSpeed": 2,
      "camera": {"ref": "cam", "component": "Transform"},
      "viewDatas": [ {"viewType": "BonusSideView", "transform": {"ref": "side"}},
                     {"viewType": "GamePlayView", "transform": {"ref": "play"}} ] }
  ],
  "children": [
    { "name": "Camera", "id": "cam" },
    { "name": "Play", "id": "play", "position": [0, 6, -12], "rotation": [15, 0, 0] },
    { "name": "Side", "id": "side", "position": [12, 3, 0] },
    { "name": "Racer", "components": [ { "type": "Animator", "controller": {"asset": "animations/racer.controller.json"} } ] }
  ]
})";

TEST(CameraContent, AuthoredRigLoadsAndItsCopyMovesItsOwnCamera) {
    Log::SetEcho(false);
    namespace fs = std::filesystem;
    // A folder of its own keeps the written template away from the real assets and from other
    // runs.
    const fs::path root = test::UniqueTempDir("gr-camera-content");
    fs::create_directories(root / "templates");
    fs::create_directories(root / "animations");
    // The Racer's controller path is resolved against the asset root, so the animation files must
    // exist under the temporary root as well.
    for (auto& f : fs::directory_iterator(fs::path(GR_ASSETS_DIR) / "animations"))
        fs::copy_file(f.path(), root / "animations" / f.path().filename(),
                      fs::copy_options::overwrite_existing);
    std::ofstream(root / "templates" / "rig.json") << RIG;
    auto& db = AssetDatabase::Get();
    db.SetRoot(root.string());
    // Clears old errors so that the message of the assertion below can only come from this load.
    db.ClearErrors();

    const SceneObject* tmpl = db.LoadTemplate("templates/rig.json");
    ASSERT_TRUE(tmpl) << (db.errors().empty() ? "" : db.errors()[0]);
    Engine e;
    SceneObject* rig = Instantiate(*tmpl);
    auto* follower = rig->GetComponent<TransformSmoothFollower>();
    ASSERT_TRUE(follower);
    EXPECT_EQ(follower->updateType(), TransformSmoothFollower::UpdateType::LateUpdate);
    EXPECT_FLOAT_EQ(follower->smoothness, 0.25f);
    auto* manager = rig->GetComponent<CameraManager>();
    ASSERT_TRUE(manager);
    ASSERT_EQ(manager->viewDatas.size(), 2u);
    EXPECT_EQ(manager->viewDatas[0].viewType, ViewType::BonusSideView);
    // Compares addresses: a reference still pointing into the template would have an equal pose
    // but be another object.
    EXPECT_EQ(manager->camera.get(), &rig->transform().FindChild("Camera")->transform())
        << "the copy's camera";
    EXPECT_TRUE(rig->transform().FindChild("Racer")->sceneObject().GetComponent<Animator>()->controller);

    // The first frame makes the request, then two frames of 0.25 s fill the 0.5 s that speed 2
    // takes.
    e.Step(3, 0.25f);  // speed 2: half a real second
    EXPECT_EQ(manager->camera->localPosition(), Vec3(0, 6, -12));
    manager->SetView(static_cast<int>(ViewType::BonusSideView));
    // Two frames are enough this time because the request was made before the step, with no
    // starting frame.
    e.Step(2, 0.25f);
    EXPECT_EQ(manager->camera->localPosition(), Vec3(12, 3, 0));

    // The shared database gets the real assets back before the folder it was reading is removed.
    db.SetRoot(GR_ASSETS_DIR);
    fs::remove_all(root);
    Log::SetEcho(true);
}

}  // namespace
