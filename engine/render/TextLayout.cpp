/*
 * Turns UTF-8 text into positioned glyph quads and block sizes. Text is decoded to code points,
 * split into lines measured in em units, then scaled by the style size and aligned in a box whose
 * y axis points up. LayoutText() and MeasureText() share the decoding and line breaking, so their
 * sizes agree for the same wrap width. The functions keep no state between calls.
 */
#include "engine/render/TextLayout.h"

#include <algorithm>

namespace engine {
namespace {

struct Line {
    size_t begin, end;  // code point range, trailing blanks excluded
    float width;        // em units
};

// Kerning is added only when the next code point is on the same line, so the last glyph of a line
// is not shifted by a neighbour that was wrapped away.
float Advance(const Font& font, const std::vector<uint32_t>& cps, size_t i, size_t end) {
    float a = font.Find(cps[i]).advance;
    if (i + 1 < end) a += font.Kerning(cps[i], cps[i + 1]);
    return a;
}

float Width(const Font& font, const std::vector<uint32_t>& cps, size_t begin, size_t end) {
    float w = 0;
    for (size_t i = begin; i < end; ++i) w += Advance(font, cps, i, end);
    return w;
}

// Only U+0020 counts as a blank here. A range of nothing but spaces shrinks to an empty one at
// begin.
size_t TrimEnd(const std::vector<uint32_t>& cps, size_t begin, size_t end) {
    while (end > begin && cps[end - 1] == ' ') --end;
    return end;
}

// Splits into lines; maxWidth <= 0 breaks at '\n' only. Widths are in em units.
std::vector<Line> BreakLines(const Font& font, const std::vector<uint32_t>& cps, float maxWidth) {
    std::vector<Line> lines;
    // Empty text has no lines at all, whereas a lone '\n' yields two empty ones.
    if (cps.empty()) return lines;
    size_t paragraph = 0;
    // The <= matters: after a final '\n' paragraph equals cps.size(), and one more pass adds the
    // empty last line. "a\n" therefore gives two lines.
    while (paragraph <= cps.size()) {
        size_t paraEnd = paragraph;
        while (paraEnd < cps.size() && cps[paraEnd] != '\n') ++paraEnd;
        size_t lineBegin = paragraph;
        if (maxWidth > 0) {
            // Greedy: extend word by word while the line (without trailing blanks) still fits.
            size_t i = lineBegin;
            size_t lastBreak = lineBegin;  // end of the last word that fitted
            while (i < paraEnd) {
                // A step covers the blanks before a word plus the word itself, so the spaces count
                // towards the width if the word joins the line.
                size_t wordEnd = i;
                while (wordEnd < paraEnd && cps[wordEnd] == ' ') ++wordEnd;
                while (wordEnd < paraEnd && cps[wordEnd] != ' ') ++wordEnd;
                // The first word of a line is accepted whatever its width, which lets a too-wide
                // word overflow and guarantees progress. With 0.5 em per character, no kerning and
                // maxWidth 2.6, "aa bb cc" accepts "aa bb" at 2.5, rejects the third word at 4.0,
                // emits [0, 5) and restarts at 6.
                if (lastBreak > lineBegin && Width(font, cps, lineBegin, wordEnd) > maxWidth) {
                    const size_t end = TrimEnd(cps, lineBegin, lastBreak);
                    lines.push_back({lineBegin, end, Width(font, cps, lineBegin, end)});
                    // Blanks at the break are dropped so the new line starts on a word; blanks
                    // that open a paragraph are kept.
                    lineBegin = lastBreak;
                    while (lineBegin < paraEnd && cps[lineBegin] == ' ') ++lineBegin;
                    i = lineBegin;
                    lastBreak = lineBegin;
                    continue;
                }
                lastBreak = wordEnd;
                i = wordEnd;
            }
        }
        // Emits whatever is left of the paragraph, so an empty paragraph still takes up a line.
        const size_t end = TrimEnd(cps, lineBegin, paraEnd);
        lines.push_back({lineBegin, end, Width(font, cps, lineBegin, end)});
        paragraph = paraEnd + 1;
    }
    return lines;
}

}  // namespace

std::vector<uint32_t> DecodeUtf8(std::string_view s) {
    std::vector<uint32_t> out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The high bits of the lead byte give the number of continuation bytes: 0xC3 has one, 0xE2
        // two, 0xF0 three. A stray continuation byte such as 0x82 gets -1.
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        // A sequence cut off by the end of the text is rejected before its missing bytes are read.
        if (extra < 0 || (extra > 0 && i + static_cast<size_t>(extra) >= s.size())) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        uint32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1Fu) : extra == 2 ? (c & 0x0Fu) : (c & 0x07u);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((cc & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            // Each continuation byte adds six bits: C3 A9 starts as 3, becomes 0xC0 after the
            // shift, and ends as 0xE9.
            cp = (cp << 6) | (cc & 0x3Fu);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Skips just the lead byte, so the byte that broke the sequence is decoded afresh: C3
            // 41 gives U+FFFD and then 'A'.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

TextLayoutResult LayoutText(const Font& font, std::string_view utf8, const TextStyle& style, Vec2 boxSize) {
    TextLayoutResult result;
    const std::vector<uint32_t> cps = DecodeUtf8(utf8);
    const float size = style.size;
    // Line breaking works in ems, so the box width is divided by the size: 360 at size 36 allows
    // 10 em. Zero turns wrapping off.
    const float maxWidth = (style.wrap && boxSize.x > 0 && size > 0) ? boxSize.x / size : 0.0f;
    const std::vector<Line> lines = BreakLines(font, cps, maxWidth);
    const float lineHeight = font.LineHeight() * style.lineSpacing * size;

    float widest = 0;
    for (const Line& l : lines) widest = std::max(widest, l.width);
    result.metrics.lineCount = static_cast<int>(lines.size());
    result.metrics.width = widest * size;
    result.metrics.height = lineHeight * static_cast<float>(lines.size());

    float top = boxSize.y;
    // A box 100 high with a block of 60 gives top = 80, leaving 20 above and 20 below.
    if (style.alignV == TextAlignV::Middle) top = (boxSize.y + result.metrics.height) * 0.5f;
    if (style.alignV == TextAlignV::Bottom) top = result.metrics.height;
    // The ascender sits at the top of the line box; extra line height goes below the descender.
    float baseline = top - font.Ascent() * size;
    for (const Line& line : lines) {
        float x = 0;
        const float w = line.width * size;
        if (style.alignH == TextAlignH::Center) x = (boxSize.x - w) * 0.5f;
        if (style.alignH == TextAlignH::Right) x = boxSize.x - w;
        for (size_t i = line.begin; i < line.end; ++i) {
            const Glyph& g = font.Find(cps[i]);
            if (g.visible) {
                // The quad's bottom edge takes v1 and its top edge v0, so the v coordinates are
                // swapped relative to y.
                result.quads.push_back({{x + g.x0 * size, baseline + g.y0 * size},
                                        {x + g.x1 * size, baseline + g.y1 * size},
                                        {g.u0, g.v1},
                                        {g.u1, g.v0}});
            }
            // Glyphs without a quad, such as spaces, still move the pen.
            x += Advance(font, cps, i, line.end) * size;
        }
        baseline -= lineHeight;
    }
    return result;
}

TextMetrics MeasureText(const Font& font, std::string_view utf8, const TextStyle& style, float wrapWidth) {
    const std::vector<uint32_t> cps = DecodeUtf8(utf8);
    const float size = style.size;
    const float maxWidth = (style.wrap && wrapWidth > 0 && size > 0) ? wrapWidth / size : 0.0f;
    const std::vector<Line> lines = BreakLines(font, cps, maxWidth);
    TextMetrics m;
    for (const Line& l : lines) m.width = std::max(m.width, l.width * size);
    m.lineCount = static_cast<int>(lines.size());
    m.height = font.LineHeight() * style.lineSpacing * size * static_cast<float>(lines.size());
    return m;
}

}  // namespace engine
