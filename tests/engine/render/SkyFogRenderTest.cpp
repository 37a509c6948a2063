#include <algorithm>
#include <cmath>

#include "RenderFixture.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTypes.h"

namespace render_test {
namespace {

class SkyFogRenderTest : public RenderTest {
protected:
    // Level camera at the origin looking along +z: the horizon is the middle row.
    static RenderView SkyView() {
        RenderView v = View();
        v.clear = Color(0, 1, 0, 1);  // the horizon
        v.skyGradient = true;
        v.skyColor = Color(0, 0, 1, 1);
        v.skyAngle = 30;  // the top row of a 60-degree view
        return v;
    }
    static RenderView FogView(float start, float end) {
        RenderView v = View();
        v.clear = Color(0, 0, 1, 1);
        v.fogStart = start;
        v.fogEnd = end;
        return v;
    }
};

TEST_F(SkyFogRenderTest, SkyBlendsFromTheHorizonUpToTheSkyColourByElevation) {
    Renderer::Get().DrawWorld(SkyView(), NoShadows(), {});
    Capture();
    EXPECT_GE(At(W / 2, H - 1).b, 250) << "the top row is at the sky's angle";
    EXPECT_LE(At(W / 2, H - 1).g, 5);
    for (int y : {0, H / 4, H / 2 - 2}) {
        EXPECT_GE(At(W / 2, y).g, 250) << "at and below the horizon the sky is the horizon colour, row " << y;
        EXPECT_LE(At(W / 2, y).b, 5) << "row " << y;
    }
    int previous = -1;
    for (int y = H / 2; y < H; y += 6) {
        EXPECT_GT(At(W / 2, y).b, previous) << "blue grows towards the top, row " << y;
        previous = At(W / 2, y).b;
    }
    // Elevation, not the screen row, decides: a row's ends look out lower than its middle.
    const float tanHalf = std::tan(30.0f * DEG2RAD);
    for (auto [x, y] : {std::pair{W / 2, H * 3 / 4}, {0, H * 3 / 4}, {W - 1, H - 10}, {10, H / 2 + 8}}) {
        const float nx = ((static_cast<float>(x) + 0.5f) / W * 2 - 1) * tanHalf * W / H;
        const float ny = ((static_cast<float>(y) + 0.5f) / H * 2 - 1) * tanHalf;
        const float t = std::clamp(ny / std::sqrt(1 + nx * nx + ny * ny) / 0.5f, 0.0f, 1.0f);
        EXPECT_NEAR(At(x, y).b, 255 * t * (2 - t), 3) << "pixel " << x << "," << y;
    }
}

TEST_F(SkyFogRenderTest, SkyFollowsTheWorldHorizonWhenTheCameraPitches) {
    RenderView view = SkyView();
    // Looking up 30 degrees: the middle row is at the sky's angle, the bottom row at the horizon.
    const Mat4 world = glm::mat4_cast(Euler(-30, 0, 0));
    view.view = glm::inverse(world);
    Renderer::Get().DrawWorld(view, NoShadows(), {});
    Capture();
    EXPECT_GE(At(W / 2, H / 2).b, 250);
    EXPECT_GE(At(W / 2, 0).g, 245);
}

TEST_F(SkyFogRenderTest, MeshesCoverTheSkyAndAViewKeepingTheColourBufferDrawsNone) {
    Renderer::Get().DrawWorld(SkyView(), NoShadows(), {Item("cube", Unlit({1, 0, 0}), {0, 1.5f, 5})});
    Capture();
    EXPECT_TRUE(IsRed(At(W / 2, H * 3 / 4)));

    Renderer::Get().BeginFrame(W, H);
    RenderView first = View();
    first.clear = Color(1, 1, 1, 1);
    Renderer::Get().DrawWorld(first, NoShadows(), {});
    RenderView second = SkyView();
    second.clearColor = false;
    Renderer::Get().DrawWorld(second, NoShadows(), {});
    Capture();
    const Rgba top = At(W / 2, H - 1);
    EXPECT_EQ(top.r, 255);
    EXPECT_EQ(top.g, 255);
    EXPECT_EQ(top.b, 255);
}

TEST_F(SkyFogRenderTest, FogFadesSurfacesIntoTheHorizonColourBetweenStartAndEnd) {
    auto lit = std::make_shared<Material>();
    lit->color = Color(1, 0, 0);
    lit->emission = Color(0, 0, 0);
    DirectionalLight light = NoShadows();
    light.ambient = Color(1, 1, 1);
    light.intensity = 0;
    struct Case {
        float start, end;
        float faceDistance;  // of the cube's face at the centre of the picture
        bool litMaterial;
        int red, blue;  // expected at the centre
    };
    const Case cases[] = {
        {10, 20, 5, false, 255, 0},     // before the fog
        {10, 20, 15, false, 128, 128},  // half way (the blend eases in and out: 0.5 stays 0.5)
        {10, 20, 40, false, 0, 255},    // past the end: only the horizon colour
        {10, 20, 40, true, 0, 255},     // lit surfaces fade the same way
        {0, 0, 40, false, 255, 0},      // no fog
        {20, 10, 40, false, 255, 0},    // an end before the start is no fog
    };
    for (const Case& c : cases) {
        Renderer::Get().BeginFrame(W, H);
        const float size = c.faceDistance;  // covers the middle of the picture at any distance
        Renderer::Get().DrawWorld(FogView(c.start, c.end), light,
                                  {Item("cube", c.litMaterial ? lit : Unlit({1, 0, 0}),
                                        {0, 0, c.faceDistance + size * 0.5f}, {size, size, size})});
        Capture();
        const Rgba p = At(W / 2, H / 2);
        EXPECT_NEAR(p.r, c.red, 3) << "fog " << c.start << ".." << c.end << " at " << c.faceDistance;
        EXPECT_NEAR(p.b, c.blue, 3) << "fog " << c.start << ".." << c.end << " at " << c.faceDistance;
    }
}

// A single face running from near the camera to past the fog's end: the fog follows the
// distance of each pixel, not an average over the face's corners.
TEST_F(SkyFogRenderTest, FogOnALongFaceFollowsEachPixelsDistance) {
    RenderView view = FogView(10, 20);
    const Vec3 eye(0, 1, 0);
    view.view = glm::inverse(glm::translate(Mat4(1), eye));
    view.position = eye;
    // A floor 1 below the eye from z = 0 to z = 200: one quad per side.
    Renderer::Get().DrawWorld(view, NoShadows(),
                              {Item("cube", Unlit({1, 0, 0}), {0, -0.5f, 100}, {400, 1, 200})});
    Capture();
    // Row y looks down at the floor at distance 1 / sin(angle below the horizon).
    const float tanHalf = std::tan(30.0f * DEG2RAD);
    for (int y = 0; y < H / 2 - 1; y += 4) {
        const float ndc = (static_cast<float>(y) + 0.5f) / H * 2 - 1;
        const float down = -ndc * tanHalf;  // floor hit at z = 1 / down, y = -1 from the eye
        const float distance = std::sqrt(1 + 1 / (down * down));
        const float f = std::clamp((distance - 10) / 10, 0.0f, 1.0f);
        const float blend = f * f * (3 - 2 * f);
        const Rgba p = At(W / 2, y);
        EXPECT_NEAR(p.r, 255 * (1 - blend), 6) << "row " << y << " at distance " << distance;
    }
}

}  // namespace
}  // namespace render_test
