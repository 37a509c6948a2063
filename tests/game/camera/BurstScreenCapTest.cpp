// A burst near the camera is shrunk so that its reach spans at most its share of the screen,
// measured on the screen itself; far off it is drawn at its authored size, behind the camera it
// is gone, and it comes back at its authored size when the pool takes it back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "game/camera/BurstScreenCap.h"

using namespace engine;

namespace {

constexpr float DT = 1.0f / 60;

struct Cap : ::testing::Test {
    Engine e;
    SceneObject* eye = e.scene().CreateObject("Main Camera");
    SceneObject* burst = e.scene().CreateObject("Explosion");
    SceneObject* look = burst->CreateChild("Look");
    BurstScreenCap* cap = nullptr;
    Camera* camera = nullptr;

    void SetUp() override {
        Graphics::SetScreenSize(540, 960);
        eye->tag = "MainCamera";
        camera = eye->AddComponent<Camera>();
        eye->transform().SetPosition({0, 4, 0});
        eye->transform().SetRotation(Euler(20, 0, 0));
        look->transform().SetLocalScale({0.5f, 0.5f, 0.5f});
        cap = burst->AddComponent<BurstScreenCap>();
        cap->look = Ref<Transform>(&look->transform());
        cap->reach = 1;
    }
    void TearDown() override { Graphics::SetScreenSize(0, 0); }

    /// The burst `distance` ahead along the camera's view, at world scale `size`, then a frame.
    void BurstAt(float distance, float size) {
        const Transform& t = eye->transform();
        burst->transform().SetPosition(t.position() + t.forward() * distance);
        burst->transform().SetLocalScale(Vec3(size));
        e.Step(1, DT);
    }
    /// The share of the screen's height between the top and bottom of a ball of `radius` at the
    /// burst's centre, measured in pixels through the camera.
    float ScreenShare(float radius) const {
        const Vec3 c = burst->transform().position();
        const Vec3 up = eye->transform().up();
        // The ball's silhouette edge as seen from the eye (tangent points, not the poles).
        const float d = Magnitude(c - eye->transform().position());
        const float along = radius * radius / d, across = radius * std::sqrt(std::max(0.0f, 1 - radius * radius / (d * d)));
        const Vec3 toEye = Normalize(eye->transform().position() - c);
        const float top = camera->WorldToScreenPoint(c + toEye * along + up * across).y;
        const float bottom = camera->WorldToScreenPoint(c + toEye * along - up * across).y;
        return std::abs(top - bottom) / static_cast<float>(Graphics::height());
    }
};

TEST_F(Cap, ANearBurstSpansAtMostItsShareAndAFarOneKeepsItsSize) {
    struct Case {
        float distance, size;
        bool shrunk;
    };
    // A level-4 bomb (range about 4) from across the course down to right at the lens.
    const Case cases[] = {{60, 2, false}, {25, 4, false}, {12, 4, true}, {6, 4, true},
                          {3, 4, true},   {1, 4, true},   {0.3f, 4, true}, {40, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("burst of size " + std::to_string(c.size) + " at " + std::to_string(c.distance));
        BurstAt(c.distance, c.size);
        const float shown = c.size * cap->reach * cap->factor();
        EXPECT_LE(ScreenShare(shown), cap->maxScreenShare * 1.02f);
        if (c.shrunk) {
            EXPECT_LT(cap->factor(), 1);
            EXPECT_GT(ScreenShare(shown), cap->maxScreenShare * 0.9f) << "shrunk no more than needed";
        } else {
            EXPECT_EQ(cap->factor(), 1);
        }
        EXPECT_NEAR(look->transform().localScale().x, 0.5f * cap->factor(), 1e-6f) << "scaled from its authored size";
    }
}

TEST_F(Cap, ABurstBehindTheCameraIsGoneAndThePoolGetsItBackAsAuthored) {
    BurstAt(-2, 4);
    EXPECT_LT(look->transform().localScale().x, 0.01f);
    burst->SetActive(false);  // back to the pool
    EXPECT_EQ(look->transform().localScale(), Vec3(0.5f));
    burst->SetActive(true);
    BurstAt(60, 2);
    EXPECT_EQ(look->transform().localScale(), Vec3(0.5f));
}

TEST(CapFactor, EdgeCasesStayInRange) {
    EXPECT_EQ(BurstScreenCap::Factor(0, 5, 60, 0.5f, 0.33f), 1) << "nothing to shrink";
    EXPECT_EQ(BurstScreenCap::Factor(1, 0, 60, 0.5f, 0.33f), 0);
    EXPECT_EQ(BurstScreenCap::Factor(1, NAN, 60, 0.5f, 0.33f), 0);
    EXPECT_EQ(BurstScreenCap::Factor(NAN, 5, 60, 0.5f, 0.33f), 1);
    // A share wider than a portrait screen is held to the screen's width.
    EXPECT_LT(BurstScreenCap::Factor(1, 3, 60, 0.5f, 2), BurstScreenCap::Factor(1, 3, 60, 1.5f, 2));
    for (float fov : {0.0f, 60.0f, 400.0f}) {
        const float f = BurstScreenCap::Factor(2, 3, fov, 0.5f, 0.33f);
        EXPECT_GE(f, 0);
        EXPECT_LE(f, 1);
    }
}

}  // namespace
