// The demo scene as authored content: UI fields and the button's authored call come from JSON.
#include <gtest/gtest.h>

#include "engine/content/SceneFile.h"
#include "engine/platform/HeadlessRunner.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiRect.h"

namespace {

TEST(DemoScene, StartButtonLaidOutFromContentShowsTheBannerWhenTapped) {
    engine::HeadlessRunner runner;  // 540 x 960: half the reference size
    ASSERT_TRUE(engine::LoadSceneFile(runner.scene(), "scenes/demo.json"));
    runner.Step(1);

    engine::SceneObject* buttonObject = runner.scene().Find("Start Button");
    ASSERT_NE(buttonObject, nullptr);
    auto* rect = dynamic_cast<engine::UiRect*>(&buttonObject->transform());
    ASSERT_NE(rect, nullptr);
    // 640 x 180 units, centred horizontally, 180 units above the bottom: halved on screen.
    const engine::Rect px = rect->ScreenRect();
    EXPECT_NEAR(px.min.x, 110, 1e-3f);
    EXPECT_NEAR(px.min.y, 90, 1e-3f);
    EXPECT_NEAR(px.size.x, 320, 1e-3f);
    EXPECT_NEAR(px.size.y, 90, 1e-3f);

    engine::SceneObject* banner = nullptr;
    for (auto& child : runner.scene().Find("Canvas")->children())
        if (child->name == "Clicked") banner = child.get();
    ASSERT_NE(banner, nullptr);
    EXPECT_FALSE(banner->activeSelf());

    runner.input().Tap(px.center());
    runner.Step(2);
    EXPECT_TRUE(banner->activeSelf());
    ASSERT_NE(banner->GetComponent<engine::TextLabel>(), nullptr);
    EXPECT_EQ(banner->GetComponent<engine::TextLabel>()->text, "Started!");
}

}  // namespace
