// How a block of text is set: size, colour, alignment, wrapping.
#pragma once

#include "engine/math/Math.h"

namespace engine {

enum class TextAlignH { Left, Center, Right };
enum class TextAlignV { Top, Middle, Bottom };

struct TextStyle {
    float size = 36.0f;  // line height unit (the font's em size): pixels on the overlay, units in the world
    Color color{1, 1, 1, 1};
    TextAlignH alignH = TextAlignH::Left;
    TextAlignV alignV = TextAlignV::Top;
    bool wrap = false;         // break lines at spaces to fit the box width
    float lineSpacing = 1.0f;  // multiplies the font's line height
};

/// Size of laid-out text in the style's units.
struct TextMetrics {
    float width = 0;   // widest line
    float height = 0;  // lineCount x line height
    int lineCount = 0;
};

}  // namespace engine
