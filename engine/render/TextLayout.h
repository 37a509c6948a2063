// Lays text out into glyph quads: line breaks, word wrapping and alignment inside a box.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/Font.h"
#include "engine/render/TextStyle.h"

namespace engine {

/// One glyph to draw, in box coordinates (origin at the box's bottom-left, y up, style units).
struct GlyphQuad {
    Vec2 min, max;      // bottom-left, top-right
    Vec2 uvMin, uvMax;  // atlas texcoords at `min` and at `max`
};

struct TextLayoutResult {
    std::vector<GlyphQuad> quads;
    TextMetrics metrics;
};

/// Lays `utf8` out in a box of `boxSize`: '\n' breaks a line; with style.wrap and a positive box
/// width, lines also break at spaces so they fit (a single word wider than the box overflows).
/// Alignment places the block inside the box; text may overflow the box, it is never cut.
TextLayoutResult LayoutText(const Font& font, std::string_view utf8, const TextStyle& style, Vec2 boxSize);

/// The size LayoutText would give, wrapping at `wrapWidth` when style.wrap and wrapWidth > 0.
TextMetrics MeasureText(const Font& font, std::string_view utf8, const TextStyle& style, float wrapWidth = 0);

/// Decodes UTF-8; malformed bytes become U+FFFD.
std::vector<uint32_t> DecodeUtf8(std::string_view utf8);

}  // namespace engine
