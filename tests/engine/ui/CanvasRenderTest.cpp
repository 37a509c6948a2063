// The canvas drawn through the real renderer into the offscreen target.
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/platform/HeadlessRunner.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRect.h"

namespace {

using engine::Vec2;

struct Pixel {
    int r, g, b;
};

// The bytes are tightly packed, four per pixel: at width 540, pixel (260, 470) starts at (470 *
// 540 + 260) * 4 = 1016240. Alpha is dropped, and x and y must lie inside the image.
Pixel At(const std::vector<uint8_t>& rgba, int width, int x, int y) {
    const size_t i = (static_cast<size_t>(y) * width + x) * 4;  // rows bottom to top
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
}

TEST(CanvasRender, ImagesLandWhereTheLayoutPutsThemOnAScaledScreen) {
    engine::HeadlessRunner::Options o;
    // Half the 1080 x 1920 reference on both axes, so one canvas unit covers half a pixel.
    o.width = 540;
    o.height = 960;
    o.render = true;
    engine::HeadlessRunner runner(o);
    if (!runner.rendering()) GTEST_SKIP() << "no offscreen GLES 3 context here";

    engine::SceneObject* root = runner.scene().CreateObject("Canvas");
    root->UseTransform<engine::UiRect>();
    root->AddComponent<engine::Canvas>();
    // A red box over the bottom-left quarter of the 1080 x 1920 canvas (270 x 480 pixels),
    // and a green one anchored to the top-right corner, 200 units square.
    auto red = std::make_unique<engine::SceneObject>("red");
    auto* r = red->UseTransform<engine::UiRect>();
    // With both anchors and the pivot on one corner, sizeDelta is the full size and the box grows
    // inwards from that corner.
    r->anchorMin = r->anchorMax = r->pivot = {0, 0};
    r->sizeDelta = {540, 960};
    red->AddComponent<engine::Image>()->color = {1, 0, 0, 1};
    runner.scene().Adopt(std::move(red), &root->transform());
    auto green = std::make_unique<engine::SceneObject>("green");
    auto* g = green->UseTransform<engine::UiRect>();
    g->anchorMin = g->anchorMax = g->pivot = {1, 1};
    g->sizeDelta = {200, 200};
    green->AddComponent<engine::Image>()->color = {0, 1, 0, 1};
    runner.scene().Adopt(std::move(green), &root->transform());

    // A frame has to be drawn before there are pixels to read back.
    runner.Step(1);
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(engine::Renderer::Get().ReadPixels(rgba, w, h));
    ASSERT_EQ(w, 540);
    ASSERT_EQ(h, 960);
    // The red box ends at (270, 480), so these samples lie 10 pixels inside and 10 pixels beyond
    // its top-right corner.
    const Pixel inRed = At(rgba, w, 260, 470), pastRed = At(rgba, w, 280, 490);
    EXPECT_GT(inRed.r, 200);
    EXPECT_LT(inRed.g, 50);
    EXPECT_LT(pastRed.r, 200);
    // 200 units become 100 pixels, so green covers x 440..539 and y 860..959. The first sample,
    // (444, 864), is just inside its lower-left corner; the second, (434, 909), is just left of
    // its edge.
    const Pixel inGreen = At(rgba, w, 539 - 95, 959 - 95), pastGreen = At(rgba, w, 539 - 105, 959 - 50);
    EXPECT_GT(inGreen.g, 200);
    EXPECT_LT(inGreen.r, 50);
    EXPECT_LT(pastGreen.g, 200);
}

}  // namespace
