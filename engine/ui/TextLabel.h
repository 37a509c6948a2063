// A block of text. Inside a canvas it is laid out in its UiRect (fontSize in canvas units);
// outside any canvas it is drawn in the world in its transform's xy plane, read by a viewer
// looking along the transform's forward (fontSize in world units; the box is the UiRect's
// sizeDelta when the object has one, otherwise alignment is about the origin).
// '\n' breaks lines; with `wrap`, lines also break at spaces to fit the width.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {

struct TextStyle;

template <class T>
class TypeInfo;

enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

class TextLabel : public Behaviour {
public:
    TextLabel() { TrackEnabledChanges(&enabledChanges); }
    /// Bumped whenever a TextLabel is enabled or disabled (see EnabledComponents).
    static inline uint64_t enabledChanges = 0;
    std::string text;
    float fontSize = 36.0f;
    Color color{1, 1, 1, 1};
    TextAlignment alignment = TextAlignment::MiddleCenter;
    bool wrap = false;
    float lineSpacing = 1.0f;
    bool pointerTarget = false;  // labels let presses through to what lies beneath by default

    /// The renderer's text style for this label at a given scale (pixels per unit).
    TextStyle Style(float scale = 1.0f) const;

    static void Reflect(TypeInfo<TextLabel>& t);

protected:
    void OnEnable() override;
};

}  // namespace engine
