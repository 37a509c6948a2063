// What a component is to the UI: which of the UI's classes (canvas, group, slider, image, label,
// button) it is or derives from. The answer depends only on the component's class, so it is
// worked out once per class (by the casts it stands for) and kept; the UI's walks, which look at
// every component of every laid-out object on each press and drawn frame, then test a bit
// instead of casting each component to each class.
//
// The kept answers live in a small fixed table per thread (nothing is allocated); a program
// with more component classes than the table holds works the rest out on every call.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace engine {

class Button;
class Canvas;
class GroupAlpha;
class Image;
class Slider;
class TextLabel;

namespace detail {

enum UiKindBit : uint8_t {
    UI_CANVAS = 1 << 0,
    UI_GROUP = 1 << 1,
    UI_SLIDER = 1 << 2,
    UI_IMAGE = 1 << 3,
    UI_LABEL = 1 << 4,
    UI_BUTTON = 1 << 5,
};

/// The UiKindBit set of `c`'s class: bit X is set exactly when dynamic_cast to X succeeds.
unsigned UiKindOf(const Component& c);

/// The bit of each class above (no other class has one).
template <class T>
inline constexpr unsigned UI_BIT_OF = 0;
template <>
inline constexpr unsigned UI_BIT_OF<Canvas> = UI_CANVAS;
template <>
inline constexpr unsigned UI_BIT_OF<GroupAlpha> = UI_GROUP;
template <>
inline constexpr unsigned UI_BIT_OF<Slider> = UI_SLIDER;
template <>
inline constexpr unsigned UI_BIT_OF<Image> = UI_IMAGE;
template <>
inline constexpr unsigned UI_BIT_OF<TextLabel> = UI_LABEL;
template <>
inline constexpr unsigned UI_BIT_OF<Button> = UI_BUTTON;

/// The component as T; only for a component whose UiKindOf has T's bit.
template <class T>
const T& UiAs(const Component& c) {
    static_assert(UI_BIT_OF<T> != 0, "not one of the UI's classes");
    return static_cast<const T&>(c);
}
template <class T>
T& UiAs(Component& c) {
    static_assert(UI_BIT_OF<T> != 0, "not one of the UI's classes");
    return static_cast<T&>(c);
}

/// What GetComponent<T>() gives for the classes above (the first live one of that kind, or
/// nullptr), without a cast per component.
template <class T>
T* FirstUi(const SceneObject& o) {
    for (const auto& comp : o.components())
        if ((UiKindOf(*comp) & UI_BIT_OF<T>)&&!comp->IsDestroying()) return &UiAs<T>(*comp);
    return nullptr;
}

}  // namespace detail
}  // namespace engine
