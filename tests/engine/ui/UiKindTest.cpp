// The UI's kept class answers: the kind of every component is what the casts would say, for the
// UI's classes, classes derived from them, and many more classes than the kept table holds; and
// the walks treat derived classes as their base.
#include <utility>

#include "UiFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/GroupAlpha.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/detail/UiKind.h"

namespace uitest {
namespace {

using namespace engine::detail;

class TintedImage : public engine::Image {};
class HoldButton : public engine::Button {};
class Spinner : public engine::Behaviour {};
template <int N>
class Filler : public engine::Behaviour {};

unsigned CastKind(const engine::Component& c) {
    unsigned k = 0;
    if (dynamic_cast<const engine::Canvas*>(&c)) k |= UI_CANVAS;
    if (dynamic_cast<const engine::GroupAlpha*>(&c)) k |= UI_GROUP;
    if (dynamic_cast<const engine::Slider*>(&c)) k |= UI_SLIDER;
    if (dynamic_cast<const engine::Image*>(&c)) k |= UI_IMAGE;
    if (dynamic_cast<const engine::TextLabel*>(&c)) k |= UI_LABEL;
    if (dynamic_cast<const engine::Button*>(&c)) k |= UI_BUTTON;
    return k;
}

template <int... N>
void AddFillers(engine::SceneObject& o, std::integer_sequence<int, N...>) {
    (o.AddComponent<Filler<N>>(), ...);
}

TEST(UiKind, EveryComponentGetsTheKindItsCastsGive) {
    engine::SceneObject o("parts");
    o.UseTransform<engine::UiRect>();
    o.AddComponent<engine::Canvas>();
    o.AddComponent<engine::GroupAlpha>();
    o.AddComponent<engine::Slider>();
    o.AddComponent<engine::Image>();
    o.AddComponent<engine::TextLabel>();
    o.AddComponent<engine::Button>();
    o.AddComponent<TintedImage>();
    o.AddComponent<HoldButton>();
    o.AddComponent<Spinner>();
    // Far more classes than the kept table takes: the ones past it are worked out every time,
    // and the ones kept are still found among them.
    AddFillers(o, std::make_integer_sequence<int, 150>());
    for (int round = 0; round < 3; ++round)
        for (const auto& c : o.components())
            ASSERT_EQ(UiKindOf(*c), CastKind(*c)) << typeid(*c).name() << " round " << round;
    EXPECT_EQ(UiKindOf(*o.components()[7]), unsigned{UI_IMAGE});
    EXPECT_EQ(UiKindOf(*o.components()[8]), unsigned{UI_BUTTON});
}

class DerivedControls : public UiFixture {};

// The image sticks out of the button: a press there is the image's, and goes up to the button.
TEST_F(DerivedControls, ADerivedImageTakesThePressForADerivedButtonAbove) {
    engine::UiRect* rect = AddBox("hold", {100, 100}, {200, 100});
    auto* button = rect->sceneObject().AddComponent<HoldButton>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    engine::UiRect* face = AddBox("face", {150, 0}, {200, 100}, &rect->sceneObject());
    auto* image = face->sceneObject().AddComponent<TintedImage>();
    const Vec2 onImageOnly{400, 150};
    EXPECT_EQ(ui().PointerTargetAt(onImageOnly), button);
    Tap(onImageOnly);
    EXPECT_EQ(clicks, 1);
    image->pointerTarget = false;
    EXPECT_EQ(ui().PointerTargetAt(onImageOnly), nullptr);
    image->pointerTarget = true;
    button->SetEnabled(false);
    EXPECT_EQ(ui().PointerTargetAt(onImageOnly), nullptr);
}

}  // namespace
}  // namespace uitest
