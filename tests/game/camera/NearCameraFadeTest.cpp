// A gate the camera runs up to fades out and then hides, on its own copies of the materials:
// the shared material (every other gate of the level draws with it) is never touched, and the
// meshes come back exactly as authored when the camera falls back or the fade is disabled.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "game/camera/NearCameraFade.h"

using namespace engine;

namespace {

constexpr float DT = 1.0f / 60;
constexpr float GATE_Z = 50;

struct Fade : ::testing::Test {
    Engine e;
    SceneObject* eye = e.scene().CreateObject("Main Camera");
    SceneObject* gate = e.scene().CreateObject("Gate");
    MaterialPtr shared = std::make_shared<Material>();
    NearCameraFade* fade = nullptr;
    MeshRenderer* beam = nullptr;
    MeshRenderer* target = nullptr;
    MeshRenderer* lit = nullptr;      // on an inactive child: shown later by a hit
    MeshRenderer* switched = nullptr;  // turned off by someone else

    MeshRenderer* Mesh(const char* name, float height) {
        SceneObject* o = gate->CreateChild(name);
        o->transform().SetLocalPosition({0, height, 0});
        auto* r = o->AddComponent<MeshRenderer>();
        r->material = shared;
        return r;
    }
    void SetUp() override {
        eye->tag = "MainCamera";
        eye->AddComponent<Camera>();
        eye->transform().SetRotation(Euler(20, 0, 0));  // looking down the course, as in play
        gate->transform().SetPosition({-1.5f, 0, GATE_Z});
        shared->color = {0.5f, 0.5f, 0.5f, 0.8f};
        beam = Mesh("Beam", 2.75f);
        target = Mesh("Target", 3.35f);
        lit = Mesh("Lit", 3.35f);
        lit->sceneObject().SetActive(false);
        switched = Mesh("Switched off", 1);
        switched->SetEnabled(false);
        fade = gate->AddComponent<NearCameraFade>();
        fade->fadeStart = 6.5f;
        fade->fadeEnd = 5;
    }
    /// The camera `ahead` units behind the gate along the course, then one frame.
    void CameraAt(float ahead) {
        eye->transform().SetPosition({0, 4.2f, GATE_Z - ahead});
        e.Step(1, DT);
    }
};

TEST_F(Fade, TheGateFadesOverItsRangeOnPrivateCopiesAndHidesWhenTheCameraIsClose) {
    struct Case {
        float ahead;
        float visibility;
    };
    const Case cases[] = {{20, 1}, {6.6f, 1}, {6.5f, 1}, {6.2f, 0.8f}, {5.75f, 0.5f}, {5.3f, 0.2f},
                          {5, 0},  {1, 0},    {-3, 0},   {5.75f, 0.5f}, {12, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("camera " + std::to_string(c.ahead) + " behind the gate");
        CameraAt(c.ahead);
        EXPECT_NEAR(fade->visibility(), c.visibility, 1e-4f);
        for (MeshRenderer* r : {beam, target, lit}) {
            EXPECT_EQ(r->IsEnabled(), c.visibility > 0) << r->GetName();
            if (c.visibility >= 1 || c.visibility <= 0) {
                EXPECT_EQ(r->material, shared) << r->GetName();
            } else {
                ASSERT_NE(r->material, shared) << r->GetName();
                EXPECT_TRUE(r->material->transparent);
                EXPECT_NEAR(r->material->color.a, 0.8f * c.visibility, 1e-4f);
                EXPECT_EQ(r->material->color.r, 0.5f);
            }
        }
        EXPECT_FALSE(switched->IsEnabled()) << "a mesh someone else turned off stays off";
        EXPECT_FALSE(shared->transparent);
        EXPECT_EQ(shared->color.a, 0.8f) << "the shared material is never edited";
    }
}

TEST_F(Fade, DisablingTheFadeOrChangingAMaterialMidFadeLeavesTheMeshesAsTheyShouldBe) {
    CameraAt(5.75f);
    auto flash = std::make_shared<Material>();
    target->material = flash;  // a hit swaps it while the gate is half gone
    CameraAt(2);
    EXPECT_FALSE(beam->IsEnabled());
    fade->SetEnabled(false);
    for (MeshRenderer* r : {beam, target}) EXPECT_TRUE(r->IsEnabled()) << r->GetName();
    EXPECT_EQ(beam->material, shared);
    EXPECT_EQ(target->material, flash) << "the swap is kept";
    CameraAt(5.75f);
    EXPECT_EQ(beam->material, shared) << "a disabled fade does nothing";
}

TEST_F(Fade, WithoutAMainCameraNothingIsFaded) {
    eye->tag = "Untagged";
    CameraAt(1);
    EXPECT_EQ(fade->visibility(), 1);
    EXPECT_TRUE(beam->IsEnabled());
}

}  // namespace
