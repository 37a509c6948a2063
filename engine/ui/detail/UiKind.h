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

/// The component as T; only for a component whose UiKindOf has T's bit.
template <class T>
const T& UiAs(const Component& c) {
    return static_cast<const T&>(c);
}
template <class T>
T& UiAs(Component& c) {
    return static_cast<T&>(c);
}

/// What GetComponent<T>() gives for the classes above (the first live one of that kind, or
/// nullptr), without a cast per component.
template <class T>
T* FirstUi(const SceneObject& o, unsigned bit) {
    for (const auto& comp : o.components())
        if ((UiKindOf(*comp) & bit) && !comp->IsDestroying()) return &UiAs<T>(*comp);
    return nullptr;
}

}  // namespace detail
}  // namespace engine
