#include <cmath>

#include "UiFixture.h"
#include "engine/ui/GroupAlpha.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"

namespace uitest {
namespace {

// A slider 400 units wide at x 100..500 whose fill area is the whole slider.
class SliderDrag : public UiFixture {
protected:
    SliderDrag() {
        rect = AddBox("slider", {100, 100}, {400, 50});
        fill = AddRect("fill", {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}, &rect->sceneObject());
        fill->sceneObject().AddComponent<engine::Image>();
        slider = rect->sceneObject().AddComponent<engine::Slider>();
        slider->minValue = 0;
        slider->maxValue = 10;
        slider->fillRect = fill;
        slider->onValueChanged.AddListener([this](float v) { values.push_back(v); });
    }
    engine::UiRect* rect = nullptr;
    engine::UiRect* fill = nullptr;
    engine::Slider* slider = nullptr;
    std::vector<float> values;
};

TEST_F(SliderDrag, PressSetsAndDragFollowsUntilRelease) {
    runner.input().Press({200, 120});  // a quarter across
    runner.Step(1);
    EXPECT_NEAR(slider->value, 2.5f, 1e-4f);
    runner.input().Move({400, 300});  // vertical travel does not matter
    runner.Step(1);
    EXPECT_NEAR(slider->value, 7.5f, 1e-4f);
    runner.input().Move({900, 120});  // past the end: clamped
    runner.Step(1);
    EXPECT_FLOAT_EQ(slider->value, 10.0f);
    runner.input().Release({300, 120});
    runner.Step(1);
    EXPECT_NEAR(slider->value, 5.0f, 1e-4f);
    runner.input().Move({100, 120});  // after release nothing follows
    runner.Step(1);
    EXPECT_NEAR(slider->value, 5.0f, 1e-4f);
    ASSERT_EQ(values.size(), 4u);
    EXPECT_NEAR(values.back(), 5.0f, 1e-4f);
}

TEST_F(SliderDrag, FillCoversTheValuesFraction) {
    slider->SetValue(4);
    EXPECT_FLOAT_EQ(fill->anchorMax.x, 0.4f);
    EXPECT_NEAR(fill->CanvasRect().size.x, 160, 1e-3f);
    // A value written directly shows once the canvas is drawn.
    slider->value = 9;
    runner.Step(1);
    EXPECT_FLOAT_EQ(fill->anchorMax.x, 0.9f);
}

TEST_F(SliderDrag, NotDraggableWhenItOrItsGroupIsNotInteractable) {
    slider->interactable = false;
    runner.input().Press({300, 120});
    runner.Step(1);
    EXPECT_FLOAT_EQ(slider->value, 0);
    runner.input().Release({300, 120});
    runner.Step(1);

    slider->interactable = true;
    rect->sceneObject().AddComponent<engine::GroupAlpha>()->interactable = false;
    runner.input().Press({300, 120});
    runner.Step(1);
    EXPECT_FLOAT_EQ(slider->value, 0);
    EXPECT_TRUE(values.empty());
}

TEST_F(SliderDrag, TrackScaledToNothingMidDragKeepsTheValue) {
    // A window closing with a scale-out animation while its slider is held.
    runner.input().Press({200, 120});
    runner.Step(1);
    rect->SetLocalScale({0, 0, 1});
    runner.input().Move({300, 120});
    runner.Step(1);
    EXPECT_NEAR(slider->value, 2.5f, 1e-4f);
    EXPECT_NEAR(fill->anchorMax.x, 0.25f, 1e-4f);
    // A value computed as 0 / 0 somewhere in game code is refused the same way.
    slider->SetValue(std::nanf(""));
    EXPECT_NEAR(slider->value, 2.5f, 1e-4f);
    ASSERT_EQ(values.size(), 1u);
}

TEST_F(SliderDrag, ValueIsClampedAndRoundedWithWholeNumbers) {
    slider->SetValue(-3);
    EXPECT_FLOAT_EQ(slider->value, 0);
    EXPECT_TRUE(values.empty());  // unchanged: no event
    slider->wholeNumbers = true;
    slider->SetValue(6.6f);
    EXPECT_FLOAT_EQ(slider->value, 7);
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.7f);
    slider->maxValue = slider->minValue = 7;
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0);
}

}  // namespace
}  // namespace uitest
