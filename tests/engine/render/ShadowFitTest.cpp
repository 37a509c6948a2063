// The part of the light's texel grid a frame reads: every lookup a visible lit surface makes
// lies inside it, with the filter's margin, and nothing is kept where the camera's view, the
// light's box and the lit surfaces do not all meet.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/Renderer.h"
#include "engine/render/gl/ShadowFit.h"

namespace {

using namespace engine;
using engine::gl::BoundingSphere;
using engine::gl::ShadowFit;
using engine::gl::TexelRect;

constexpr int kGrid = 1024;
constexpr int kMargin = 2;

// The sun straight overhead; its box spans x and z in -10..10 (a texel is 20/1024 units).
Mat4 Light() {
    const Mat4 view = glm::lookAtLH(Vec3(0, 50, 0), Vec3(0, 0, 0), Vec3(0, 0, 1));
    return glm::orthoLH_NO(-10.0f, 10.0f, -10.0f, 10.0f, 0.0f, 100.0f) * view;
}

// A phone's portrait view 4 up, looking along +z and 15 degrees down, far plane 300.
Mat4 Camera(Vec3 eye, Vec3 forward = {0, -0.27f, 1}) {
    const Mat4 view = glm::lookAtLH(eye, eye + Normalize(forward), Vec3(0, 1, 0));
    return Renderer::Projection(60, 9.0f / 16.0f, 0.1f, 300.0f) * view;
}

bool InView(const Mat4& camera, Vec3 p) {
    const Vec4 c = camera * Vec4(p, 1);
    return std::abs(c.x) <= c.w && std::abs(c.y) <= c.w && std::abs(c.z) <= c.w;
}

TEST(ShadowFitTest, HoldsEveryLookupOfTheVisibleGroundAndLittleElse) {
    const Mat4 light = Light();
    for (const Vec3 eye : {Vec3(0, 4, -8), Vec3(3, 4, -2), Vec3(-6, 2, -12)}) {
        const Mat4 camera = Camera(eye);
        ShadowFit fit(light, camera, kGrid);
        fit.AddReceiver({{0, 0, 0}, 40});  // the ground, far bigger than the box
        const TexelRect r = fit.Rect(kMargin);
        ASSERT_FALSE(r.Empty());
        int seen = 0;
        for (float x = -10; x <= 10; x += 0.05f) {
            for (float z = -10; z <= 10; z += 0.05f) {
                const Vec3 p(x, 0, z);
                if (!InView(camera, p)) continue;
                ++seen;
                const Vec4 q = light * Vec4(p, 1);
                const float tx = (q.x * 0.5f + 0.5f) * kGrid, ty = (q.y * 0.5f + 0.5f) * kGrid;
                // The filter reads 1.5 texels around the point (clamped at the grid's edge).
                const bool inside = (tx >= r.x0 + 1.5f || r.x0 == 0) &&
                                    (tx <= r.x1 - 1.5f || r.x1 == kGrid) &&
                                    (ty >= r.y0 + 1.5f || r.y0 == 0) && (ty <= r.y1 - 1.5f || r.y1 == kGrid);
                ASSERT_TRUE(inside) << "eye " << eye.x << "," << eye.z << ": ground at " << x << "," << z
                                    << " reads texel " << tx << "," << ty << " outside " << r.x0 << ".."
                                    << r.x1 << " x " << r.y0 << ".." << r.y1;
            }
        }
        EXPECT_GT(seen, 1000);
        // A portrait view is narrow: well under the whole grid.
        EXPECT_LT(r.Width() * r.Height(), kGrid * kGrid * 3 / 4) << "eye " << eye.x << "," << eye.z;
    }
}

// Lookups happen on receivers only: the camera's view counts between the nearest and deepest
// of them along the light, not down to the box's far side, where a view looking down would
// spread over the whole box.
TEST(ShadowFitTest, CutsTheViewToTheReceiversDepth) {
    const Mat4 light = Light();
    const Mat4 camera = Camera({0, 3, 0}, {0, -1, 0.2f});
    ShadowFit fit(light, camera, kGrid);
    // Small things one unit apart over the whole box: their bounds together span all of it.
    for (float x = -10; x <= 10; x += 1) {
        for (float z = -10; z <= 10; z += 1) fit.AddReceiver({{x, 0, z}, 0.5f});
    }
    const TexelRect r = fit.Rect(kMargin);
    ASSERT_FALSE(r.Empty());
    // The ground 3 below the eye spans about 2 x 3.6 units of the frame (with the tilt and
    // the receivers' half unit above and below it, under 5 x 6): some 260 x 310 texels.
    EXPECT_LT(r.Width(), 5 * 52) << r.x0 << ".." << r.x1;
    EXPECT_LT(r.Height(), 6 * 52) << r.y0 << ".." << r.y1;
    const Vec4 under = light * Vec4(0, 0, 0.5f, 1);
    const float ux = (under.x * 0.5f + 0.5f) * kGrid, uy = (under.y * 0.5f + 0.5f) * kGrid;
    EXPECT_TRUE(ux > r.x0 && ux < r.x1 && uy > r.y0 && uy < r.y1) << "the ground under the eye";
}

TEST(ShadowFitTest, KeepsOnlyWhereViewBoxAndReceiversMeet) {
    const Mat4 light = Light();
    struct Case {
        const char* name;
        Vec3 eye, forward;
        BoundingSphere receiver;
        bool empty;
    };
    const Case cases[] = {
        {"lookingAwayFromTheBox", {0, 4, -15}, {0, -0.27f, -1}, {{0, 0, 0}, 40}, true},
        {"receiverBesideTheBox", {0, 4, -8}, {0, -0.27f, 1}, {{30, 0, 0}, 2}, true},
        {"receiverInTheBox", {0, 4, -8}, {0, -0.27f, 1}, {{1, 0, 5}, 0.5f}, false},
    };
    for (const Case& c : cases) {
        ShadowFit fit(light, Camera(c.eye, c.forward), kGrid);
        fit.AddReceiver(c.receiver);
        EXPECT_EQ(fit.Rect(kMargin).Empty(), c.empty) << c.name;
    }
    // No receiver at all: nothing to hold.
    EXPECT_TRUE(ShadowFit(light, Camera({0, 4, -8}), kGrid).Rect(kMargin).Empty());

    // A small receiver bounds the rectangle to its own footprint: 1 unit across is 51.2 texels.
    ShadowFit fit(light, Camera({0, 4, -8}), kGrid);
    fit.AddReceiver({{1, 0, 5}, 0.5f});
    const TexelRect r = fit.Rect(kMargin);
    EXPECT_LE(r.Width(), 52 + 2 * kMargin + 2);
    EXPECT_LE(r.Height(), 52 + 2 * kMargin + 2);
    const Vec4 q = light * Vec4(1, 0, 5, 1);
    EXPECT_NEAR((r.x0 + r.x1) * 0.5f, (q.x * 0.5f + 0.5f) * kGrid, 2.0f);
    EXPECT_NEAR((r.y0 + r.y1) * 0.5f, (q.y * 0.5f + 0.5f) * kGrid, 2.0f);
}

}  // namespace
