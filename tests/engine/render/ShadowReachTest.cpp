// Which shadow casters can darken something in view: a caster out of view whose shadow falls
// into view must still cast; one whose shadow cannot reach a visible surface is skipped.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Renderer.h"
#include "engine/render/gl/Frustum.h"
#include "engine/render/gl/ShadowReach.h"

namespace {

using namespace engine;
using engine::gl::BoundingSphere;
using engine::gl::Frustum;
using engine::gl::ShadowReach;

// Camera at the origin looking along +z, 60 degrees vertical, square, near 0.3, far 100: at
// z = 10 the view spans x and y in -5.77..5.77.
Frustum View() {
    return Frustum(Renderer::Projection(60, 1, 0.3f, 100));
}

TEST(FrustumTest, SweptSphereIsRejectedOnlyWhenBothEndsAreOutsideOnePlane) {
    const Frustum f = View();
    // Both ends outside, on opposite sides: the sweep crosses the view.
    EXPECT_TRUE(f.IntersectsSweep({-20, 0, 10}, {20, 0, 10}, 0.5f));
    // Starts above the view, ends in it.
    EXPECT_TRUE(f.IntersectsSweep({0, 30, 10}, {0, 0, 10}, 0.5f));
    // Both ends beyond the left plane.
    EXPECT_FALSE(f.IntersectsSweep({-20, 0, 10}, {-20, -30, 10}, 0.5f));
    // Ends just outside, but the radius reaches in.
    EXPECT_TRUE(f.IntersectsSweep({-6.5f, 20, 10}, {-6.5f, -20, 10}, 1.0f));
}

struct ReachCase {
    const char* name;
    Vec3 light;  // the way it travels
    Vec3 caster;
    bool reaches;
};

// The receiver is ground seen in the middle of the view: a 10 x 10 patch at y = -2, z = 10.
const ReachCase CASES[] = {
    {"inView", {0, -1, 0}, {0, 0, 10}, true},
    {"aboveTheViewShadowFallsIntoIt", {0, -1, 0}, {0, 20, 10}, true},
    {"besideTheViewShadowStaysBeside", {0, -1, 0}, {-20, 0, 10}, false},
    {"behindTheCamera", {0, -1, 0}, {0, 0, -10}, false},
    {"underEveryReceiver", {0, -1, 0}, {0, -15, 10}, false},
    {"upperLeftSlantedLightThrowsItAcross", {1, -1, 0}, {-15, 15, 10}, true},
    {"upperRightSlantedLightThrowsItAway", {1, -1, 0}, {15, 15, 10}, false},
    {"behindTheCameraLightThrowsItForward", {0, -1, 1}, {0, 8, -4}, true},
};

TEST(ShadowReachTest, CastersCountOnlyWhenTheirShadowCanFallOnAReceiverInView) {
    const BoundingSphere ground{{0, -2, 10}, std::sqrt(50.0f)};
    for (const ReachCase& c : CASES) {
        ShadowReach reach(View(), Normalize(c.light));
        reach.AddReceiver(ground);
        EXPECT_EQ(reach.Reaches({c.caster, 0.5f}), c.reaches) << c.name;
    }
}

TEST(ShadowReachTest, ReceiversOutOfViewShowNoShadow) {
    ShadowReach reach(View(), Vectors::down);
    EXPECT_FALSE(reach.HasReceivers());
    EXPECT_FALSE(reach.Reaches({{0, 0, 10}, 0.5f}));
    // Far below the view: a caster over it would shade only what the camera cannot see.
    reach.AddReceiver({{0, -60, 10}, 1.0f});
    EXPECT_FALSE(reach.HasReceivers());
    EXPECT_FALSE(reach.Reaches({{0, -50, 10}, 0.5f}));
}

TEST(ShadowReachTest, TheDeepestReceiverInViewEndsTheSweep) {
    // A low sun from behind the camera throws a caster's shadow forward into the view, where it
    // first meets something at about y = 1, z = 2. A receiver nearer the light than that ends
    // the sweep before it arrives; one further on lets it in.
    ShadowReach reach(View(), Normalize(Vec3(0, -1, 3)));
    const BoundingSphere caster{{0, 3, -4}, 0.1f};
    reach.AddReceiver({{0, 0, 1}, 0.1f});
    EXPECT_FALSE(reach.Reaches(caster));
    reach.AddReceiver({{0, -2, 10}, 0.5f});
    EXPECT_TRUE(reach.Reaches(caster));
}

TEST(ShadowReachTest, TheSweepEndsPastTheDeepestReceiverByTheCastersRadius) {
    ShadowReach reach(View(), Vectors::down);
    EXPECT_EQ(reach.SweepEnd({{1, 5, 10}, 0.5f}), Vec3(1, 5, 10)) << "no receiver: no sweep";
    reach.AddReceiver({{0, -2, 10}, 1.0f});  // deepest point y = -3
    EXPECT_EQ(reach.SweepEnd({{1, 5, 10}, 0.5f}), Vec3(1, -3.5f, 10));
    // Already below every receiver: its sweep does not run back up.
    EXPECT_EQ(reach.SweepEnd({{1, -6, 10}, 0.5f}), Vec3(1, -6, 10));
}

}  // namespace
