/*
 * Drives a button with simulated pointer input and counts the clicks that reach its listener.
 * Input is queued on the runner and takes effect when frames are stepped, so each test controls
 * which frame sees the press and which sees the release. The tests vary what stands between
 * pointer and button, such as groups, canvases, covering panels, labels and scaling, and the last
 * one checks the order in which click handlers run.
 */
#include "UiFixture.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/GroupAlpha.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"

namespace uitest {
namespace {

class ButtonPress : public UiFixture {
protected:
    ButtonPress() {
        // Covers x 100..300 and y 100..200. The fixture's default screen has one pixel per unit,
        // so pointer positions can be written in canvas units.
        rect = AddBox("button", {100, 100}, {200, 100});
        rect->sceneObject().AddComponent<engine::Image>();
        button = rect->sceneObject().AddComponent<engine::Button>();
        button->onClick.AddListener([this] { ++clicks; });
    }
    engine::UiRect* rect = nullptr;
    engine::Button* button = nullptr;
    int clicks = 0;
    const Vec2 inside{150, 150};
    const Vec2 outside{400, 150};
};

// A click needs both ends of the gesture inside. The edge case uses the exact corners (100, 100)
// and (300, 200), so the borders count as inside.
TEST_F(ButtonPress, ClicksOnlyOnPressAndReleaseInside) {
    struct Case {
        const char* name;
        Vec2 down, up;
        int clicks;
    };
    const Case cases[] = {
        {"inside-inside", {150, 150}, {290, 190}, 1},
        {"inside-outside", {150, 150}, {400, 150}, 0},
        {"outside-inside", {400, 150}, {150, 150}, 0},
        {"edge-edge", {100, 100}, {300, 200}, 1},
    };
    for (const Case& c : cases) {
        clicks = 0;
        Tap(c.down, c.up);
        EXPECT_EQ(clicks, c.clicks) << c.name;
        // The pressed state must clear after every gesture, including one released outside, or it
        // would carry over into the next case.
        EXPECT_FALSE(button->isPressed()) << c.name;
    }
}

TEST_F(ButtonPress, FiresOnTheReleaseFrameNotThePress) {
    runner.input().Press(inside);
    runner.Step(1);
    EXPECT_TRUE(button->isPressed());
    EXPECT_EQ(clicks, 0);
    // Holding the pointer for more frames must neither click nor repeat the press.
    runner.Step(3);
    EXPECT_EQ(clicks, 0);
    runner.input().Release(inside);
    runner.Step(1);
    EXPECT_EQ(clicks, 1);
    runner.Step(2);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonPress, PressAndReleaseInOneFrameClicks) {
    runner.input().Press(inside);
    runner.input().Release(inside);
    // Both events are sampled in the same step, so comparing only the pointer state at the ends of
    // frames would miss this press entirely.
    runner.Step(1);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonPress, GameStillSeesThePressTheButtonTook) {
    runner.input().Press(inside);
    runner.Step(1);
    // The UI reacts to the press without consuming it, so game code polling Input in the same
    // frame still sees it.
    EXPECT_TRUE(engine::Input::GetMouseButtonDown(0));
    EXPECT_EQ(engine::Input::mousePosition(), inside);
}

TEST_F(ButtonPress, NeverThroughAGroupThatIsNotInteractableOrDoesNotBlock) {
    // The button sits inside a panel with a group; each setting of the group is tried.
    engine::UiRect* panel = AddBox("panel", {0, 0}, {500, 500});
    auto* group = panel->sceneObject().AddComponent<engine::GroupAlpha>();
    // The panel's corner is at the canvas origin, so the button stays where it was and `inside`
    // still hits it.
    rect->SetParent(panel, false);
    struct Case {
        bool blocks, interactable;
        int clicks;
    };
    // Only the case with both flags true clicks; clearing either one is enough to stop it.
    for (const Case& c :
         {Case{true, true, 1}, Case{true, false, 0}, Case{false, true, 0}, Case{false, false, 0}}) {
        group->blocksPointer = c.blocks;
        group->interactable = c.interactable;
        clicks = 0;
        Tap(inside);
        EXPECT_EQ(clicks, c.clicks) << "blocks " << c.blocks << " interactable " << c.interactable;
    }
    // A disabled group no longer holds the button back.
    group->interactable = false;
    // Both flags are still false here, blocksPointer from the last loop case, so the click shows
    // that a disabled group is skipped altogether.
    group->SetEnabled(false);
    clicks = 0;
    Tap(inside);
    EXPECT_EQ(clicks, 1);
}

// One condition is broken at a time and restored before the next, and the final tap proves that
// nothing else was holding the button back.
TEST_F(ButtonPress, NeverOnADisabledCanvasOrANonInteractableButton) {
    canvas->SetEnabled(false);
    Tap(inside);
    EXPECT_EQ(clicks, 0);
    canvas->SetEnabled(true);
    button->interactable = false;
    Tap(inside);
    EXPECT_EQ(clicks, 0);
    button->interactable = true;
    button->SetEnabled(false);
    Tap(inside);
    EXPECT_EQ(clicks, 0);
    button->SetEnabled(true);
    Tap(inside);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonPress, CanvasDisabledDuringThePressCancelsTheClick) {
    runner.input().Press(inside);
    runner.Step(1);
    // Disabled between press and release, then enabled again afterwards: the click must be
    // dropped, not delivered late when the canvas returns.
    canvas->SetEnabled(false);
    runner.input().Release(inside);
    runner.Step(1);
    canvas->SetEnabled(true);
    runner.Step(1);
    EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonPress, PanelOnTopHidesTheButtonUnlessItsGroupLetsThePointerThrough) {
    // Added after the button under the same parent, so it lies on top and takes the hit first.
    engine::UiRect* cover = AddBox("cover", {0, 0}, {1080, 1920});
    cover->sceneObject().AddComponent<engine::Image>();
    Tap(inside);
    EXPECT_EQ(clicks, 0);
    // A fading overlay that does not block (a window closing) lets the press reach the button.
    auto* group = cover->sceneObject().AddComponent<engine::GroupAlpha>();
    group->blocksPointer = false;
    Tap(inside);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonPress, PressOnALabelInsideTheButtonReachesTheButton) {
    engine::UiRect* labelRect =
        AddRect("label", {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}, &rect->sceneObject());
    auto* label = labelRect->sceneObject().AddComponent<engine::TextLabel>();
    label->text = "GO";
    // The label covers the whole button and is a target itself, so the hit lands on it and has to
    // pass up to the button on its parent.
    label->pointerTarget = true;
    Tap(inside);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonPress, ScaledButtonIsHitWhereItIsDrawn) {
    rect->pivot = {0.5f, 0.5f};
    rect->anchoredPosition = {200, 150};  // centre stays at (200, 150)
    rect->SetLocalScale({0.5f, 0.5f, 1});   // now spans 150..250 x 125..175
    // Inside the unscaled rectangle, which starts at x 100, but left of the scaled one, which
    // starts at 150; testing the layout rectangle would wrongly click.
    Tap({120, 150});
    EXPECT_EQ(clicks, 0);
    Tap({240, 170});
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonPress, AuthoredCallsRunBeforeCodeListeners) {
    std::vector<std::string> order;
    engine::SceneObject* target = runner.scene().CreateObject("target");
    engine::AuthoredCall call;
    call.target = target;
    call.method = "SetActive";
    call.hasArg = true;
    call.arg = false;
    // The callback receives its target as a base Object, and the cast holds because `target` is a
    // SceneObject. std::get<bool> needs the argument to hold a bool, as set above.
    call.invoke = [&](engine::Object& o, const engine::EventArg& a) {
        order.push_back("authored");
        static_cast<engine::SceneObject&>(o).SetActive(std::get<bool>(a));
    };
    button->onClick.authored.push_back(call);
    button->onClick.AddListener([&] { order.push_back("code"); });
    Tap(inside);
    EXPECT_EQ(order, (std::vector<std::string>{"authored", "code"}));
    EXPECT_FALSE(target->activeSelf());
}

}  // namespace
}  // namespace uitest
