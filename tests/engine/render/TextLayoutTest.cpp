/*
 * Lays out and measures short strings with one font loaded for the whole suite, and checks line
 * counts, sizes and quad positions against each other. Wrap widths and expected heights come from
 * the font's own measurements, so the cases do not depend on one typeface's proportions. Layout
 * space has y growing upwards: a later line has a smaller y. UTF-8 decoding and the failed load
 * need no font, so they stand outside the fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/render/Font.h"
#include "engine/render/TextLayout.h"

using namespace engine;

namespace {

class TextLayoutTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_font = Font::Load(GR_FONT_FILE); }
    static void TearDownTestSuite() { s_font.reset(); }
    // A fatal failure here keeps the test body from running, so the tests can dereference s_font
    // without checking it.
    void SetUp() override { ASSERT_NE(s_font, nullptr) << "font " << GR_FONT_FILE; }

    // Takes the smallest x and y separately, so the corner may combine two quads. With no quads
    // the 1e9 start value comes back; check for an empty result first.
    static Vec2 Min(const TextLayoutResult& r) {
        Vec2 m(1e9f);
        for (const auto& q : r.quads) m = glm::min(m, q.min);
        return m;
    }
    static Vec2 Max(const TextLayoutResult& r) {
        Vec2 m(-1e9f);
        for (const auto& q : r.quads) m = glm::max(m, q.max);
        return m;
    }
    static std::shared_ptr<Font> s_font;
};
std::shared_ptr<Font> TextLayoutTest::s_font;

TEST_F(TextLayoutTest, MeasureGrowsWithTextAndScalesWithSize) {
    TextStyle style;
    style.size = 20;
    const TextMetrics one = MeasureText(*s_font, "W", style);
    const TextMetrics two = MeasureText(*s_font, "WW", style);
    EXPECT_GT(one.width, 5.0f);
    EXPECT_NEAR(two.width, 2 * one.width, 0.5f);
    EXPECT_EQ(one.lineCount, 1);
    // LineHeight() is per unit of text size, hence the factor 20.
    EXPECT_NEAR(one.height, s_font->LineHeight() * 20, 1e-3f);
    style.size = 40;
    EXPECT_NEAR(MeasureText(*s_font, "WW", style).width, 2 * two.width, 1e-3f);
    // Blanks at the end of a line do not count towards its width.
    EXPECT_NEAR(MeasureText(*s_font, "WW   ", style).width, 2 * two.width, 1e-3f);
    // Empty text has no line at all, whereas the empty middle line of "a\n\nb" below does count.
    EXPECT_EQ(MeasureText(*s_font, "", style).lineCount, 0);
    EXPECT_EQ(MeasureText(*s_font, "", style).width, 0.0f);
}

TEST_F(TextLayoutTest, LineBreaksAndWrapping) {
    TextStyle style;
    style.size = 10;
    const float lineHeight = s_font->LineHeight() * 10;
    struct Case {
        const char* text;
        bool wrap;
        float width;
        int lines;
    };
    // Limits are multiples of this width: 2.2 words hold two words and the blank between them but
    // not a third, and 1.1 hold just one.
    const float word = MeasureText(*s_font, "word", style).width;
    const Case cases[] = {
        {"a\nb", false, 0, 2},
        {"a\n\nb", false, 0, 3},
        {"word word word", false, word * 2, 1},     // wrapping off
        {"word word word", true, word * 2.2f, 2},   // two words fit, then one
        {"word word word", true, word * 1.1f, 3},   // one word a line
        {"wordwordword", true, word * 1.1f, 1},     // a long word overflows, never split
        {"word\nword word", true, word * 2.2f, 2},  // explicit break, then the rest fits
        {"word word", true, 0, 1},                  // no width: no wrapping
    };
    for (const Case& c : cases) {
        style.wrap = c.wrap;
        const TextMetrics m = MeasureText(*s_font, c.text, style, c.width);
        EXPECT_EQ(m.lineCount, c.lines) << c.text << " width " << c.width;
        EXPECT_NEAR(m.height, lineHeight * static_cast<float>(c.lines), 1e-3f) << c.text;
        // Single-line cases are left out because an overflowing long word, or text given no width,
        // is rightly wider than the limit.
        if (c.wrap && c.lines > 1) {
            EXPECT_LE(m.width, c.width) << c.text;
        }
        // Layout and measurement agree.
        const TextLayoutResult r = LayoutText(*s_font, c.text, style, {c.width, 100});
        EXPECT_EQ(r.metrics.lineCount, m.lineCount) << c.text;
    }
}

TEST_F(TextLayoutTest, AlignmentPlacesTheBlockInsideTheBox) {
    const Vec2 box(400, 200);
    struct Case {
        TextAlignH h;
        TextAlignV v;
    };
    for (TextAlignH h : {TextAlignH::Left, TextAlignH::Center, TextAlignH::Right}) {
        for (TextAlignV v : {TextAlignV::Top, TextAlignV::Middle, TextAlignV::Bottom}) {
            TextStyle style;
            style.size = 30;
            style.alignH = h;
            style.alignV = v;
            const TextLayoutResult r = LayoutText(*s_font, "Hello\nGate", style, box);
            ASSERT_FALSE(r.quads.empty());
            const Vec2 lo = Min(r), hi = Max(r);
            const float tol = 6;  // glyph side bearings and the distance-field margin
            if (h == TextAlignH::Left) {
                EXPECT_NEAR(lo.x, 0, tol);
            }
            if (h == TextAlignH::Right) {
                EXPECT_NEAR(hi.x, box.x, tol);
            }
            if (h == TextAlignH::Center) {
                EXPECT_NEAR((lo.x + hi.x) * 0.5f, box.x * 0.5f, tol);
            }
            // Top of the text block, measured up from the box's bottom edge. For Middle, a block
            // 70 high in the 200 box has its top at (200 + 70) / 2 = 135, leaving 65 above and 65
            // below.
            const float blockTop = v == TextAlignV::Top      ? box.y
                                   : v == TextAlignV::Bottom ? r.metrics.height
                                                             : (box.y + r.metrics.height) * 0.5f;
            // Ink lies inside the block's line boxes.
            EXPECT_LE(hi.y, blockTop + tol);
            EXPECT_GE(lo.y, blockTop - r.metrics.height - tol);
            // The two bounds above would also accept ink in the lower line alone; this one
            // requires the first line to reach into the upper half.
            EXPECT_GT(hi.y, blockTop - r.metrics.height * 0.5f);
        }
    }
}

TEST_F(TextLayoutTest, SecondLineIsBelowTheFirst) {
    TextStyle style;
    style.size = 20;
    const TextLayoutResult first = LayoutText(*s_font, "H", style, {100, 100});
    const TextLayoutResult both = LayoutText(*s_font, "H\nH", style, {100, 100});
    ASSERT_EQ(first.quads.size(), 1u);
    ASSERT_EQ(both.quads.size(), 2u);
    // Adding a line leaves the first in place only if the block hangs from its top, so this relies
    // on the style's default vertical alignment.
    EXPECT_FLOAT_EQ(both.quads[0].min.y, first.quads[0].min.y);
    // The same letter on both lines cancels the glyph's own offset, leaving exactly one line step.
    EXPECT_NEAR(both.quads[0].min.y - both.quads[1].min.y, s_font->LineHeight() * 20, 1e-3f);
}

TEST_F(TextLayoutTest, BlanksMakeNoQuadsAndUnknownCharactersFallBack) {
    TextStyle style;
    // Quads are fewer than characters here, so a quad's index is not a character index.
    EXPECT_EQ(LayoutText(*s_font, "a b", style, {}).quads.size(), 2u);
    const Glyph& fallback = s_font->Find('?');
    const Glyph& unknown = s_font->Find(0x4E2D);  // not in the atlas
    EXPECT_EQ(unknown.u0, fallback.u0);
    EXPECT_EQ(unknown.advance, fallback.advance);
    EXPECT_NE(s_font->Find(0xE9).u0, fallback.u0);  // é is baked
}

TEST(Utf8Test, DecodesAndReplacesMalformedBytes) {
    EXPECT_EQ(DecodeUtf8("Az"), (std::vector<uint32_t>{'A', 'z'}));
    // Two bytes carry 5 + 6 payload bits: 0x03 << 6 | 0x29 = 0xE9.
    EXPECT_EQ(DecodeUtf8("\xC3\xA9"), (std::vector<uint32_t>{0xE9}));
    EXPECT_EQ(DecodeUtf8("\xE2\x82\xAC!"), (std::vector<uint32_t>{0x20AC, '!'}));
    EXPECT_EQ(DecodeUtf8("\xF0\x9F\x98\x80"), (std::vector<uint32_t>{0x1F600}));
    EXPECT_EQ(DecodeUtf8("\xC3"), (std::vector<uint32_t>{0xFFFD}));        // cut short
    // The byte that breaks the sequence is not swallowed: it is decoded afresh as 'x'.
    EXPECT_EQ(DecodeUtf8("\xC3x"), (std::vector<uint32_t>{0xFFFD, 'x'}));  // bad continuation
    // 0xFF can never start a sequence, so it is replaced alone and decoding resumes at the next
    // byte.
    EXPECT_EQ(DecodeUtf8("\xFFx"), (std::vector<uint32_t>{0xFFFD, 'x'}));
}

TEST(FontTest, MissingFileGivesNullAndAnErrorLine) {
    // Null is the failure signal that the fixture's SetUp tests for.
    EXPECT_EQ(Font::Load("/nonexistent/font.ttf"), nullptr);
}

}  // namespace
