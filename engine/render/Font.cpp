/*
 * Loads a TrueType file, renders each supported character once as a signed distance field and
 * packs the results into one single-channel atlas. Load does all the baking in two passes, since
 * the atlas height is known only after every glyph has been placed. Metrics are stored in em units
 * and so do not depend on the bake size. Afterwards Find is a plain table lookup, while Kerning
 * still reads the font file's bytes.
 */
#include "engine/render/Font.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/core/Log.h"

// Static so another area baking its own glyphs cannot clash with these symbols.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_truetype.h>
#pragma GCC diagnostic pop

namespace engine {

struct Font::Impl {
    // The parsed info points into these bytes rather than copying them, so they must stay
    // unchanged for as long as the font lives.
    std::vector<unsigned char> bytes;
    stbtt_fontinfo info{};
    float emScale = 0;  // font units -> em
};

namespace {

// Printable ASCII, Latin-1 and a few signs UI text tends to use.
std::vector<uint32_t> Charset() {
    std::vector<uint32_t> cps;
    for (uint32_t c = 32; c < 127; ++c) cps.push_back(c);
    for (uint32_t c = 160; c < 256; ++c) cps.push_back(c);
    for (uint32_t c : {0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x2022u, 0x2026u, 0x20ACu,
                       0x2190u, 0x2191u, 0x2192u, 0x2193u, 0x2605u, 0x2713u})
        cps.push_back(c);
    return cps;
}

}  // namespace

Font::~Font() = default;

std::shared_ptr<Font> Font::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Error("Font: cannot open " + path);
        return nullptr;
    }
    // The constructor is private, so std::make_shared cannot be used here.
    std::shared_ptr<Font> font(new Font());
    font->m_impl = std::make_unique<Impl>();
    Impl& impl = *font->m_impl;
    impl.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (impl.bytes.empty() ||
        !stbtt_InitFont(&impl.info, impl.bytes.data(), stbtt_GetFontOffsetForIndex(impl.bytes.data(), 0))) {
        Log::Error("Font: not a TrueType font: " + path);
        return nullptr;
    }
    impl.emScale = stbtt_ScaleForMappingEmToPixels(&impl.info, 1.0f);
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&impl.info, &ascent, &descent, &lineGap);
    font->m_ascent = static_cast<float>(ascent) * impl.emScale;
    font->m_descent = static_cast<float>(descent) * impl.emScale;
    // Descent is negative, so subtracting it adds its size: 900 - (-200) + 50 gives 1150 font
    // units per line.
    font->m_lineHeight = static_cast<float>(ascent - descent + lineGap) * impl.emScale;

    // Bake each glyph's distance field, then shelf-pack them into one atlas.
    const float bake = font->m_bakeSize;
    // The field stores 128 on the outline and changes by 128 / 6 per pixel, so it reaches 0 six
    // pixels outside and saturates about six pixels inside. That makes the full range 12 atlas
    // pixels; padding, slope and m_distanceRange must change together.
    const int padding = 6;
    font->m_distanceRange = 2.0f * padding;
    const float pixelScale = stbtt_ScaleForMappingEmToPixels(&impl.info, bake);
    struct Baked {
        uint32_t cp;
        Glyph glyph;
        int w = 0, h = 0, x = 0, y = 0;
        unsigned char* pixels = nullptr;
    };
    std::vector<Baked> baked;
    for (uint32_t cp : Charset()) {
        const int index = stbtt_FindGlyphIndex(&impl.info, static_cast<int>(cp));
        // Index 0 means the font has no such glyph; skipping it lets Find use the fallback. Space
        // is kept regardless, because its advance is needed.
        if (index == 0 && cp != ' ') continue;
        Baked b;
        b.cp = cp;
        int advance = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(&impl.info, index, &advance, &lsb);
        b.glyph.advance = static_cast<float>(advance) * impl.emScale;
        int xoff = 0, yoff = 0;
        b.pixels = stbtt_GetGlyphSDF(&impl.info, pixelScale, index, padding, 128, 128.0f / padding, &b.w,
                                     &b.h, &xoff, &yoff);
        if (b.pixels) {
            b.glyph.visible = true;
            // The offsets count pixels with y down, while glyph quads have y up, hence the
            // negation. At bake size 48, yoff = -36 and h = 44 give y1 = 0.75 and y0 = -8 / 48,
            // about -0.17.
            b.glyph.x0 = static_cast<float>(xoff) / bake;
            b.glyph.x1 = static_cast<float>(xoff + b.w) / bake;
            b.glyph.y1 = static_cast<float>(-yoff) / bake;
            b.glyph.y0 = static_cast<float>(-(yoff + b.h)) / bake;
        }
        baked.push_back(b);
    }
    const int width = 1024;
    // Glyphs fill a shelf from left to right, and a new shelf starts below the tallest glyph of
    // the last one. The one-pixel gaps and border keep filtered sampling from picking up a
    // neighbour.
    int x = 1, y = 1, shelf = 0;
    for (Baked& b : baked) {
        if (!b.pixels) continue;
        if (x + b.w + 1 > width) {
            x = 1;
            y += shelf + 1;
            shelf = 0;
        }
        b.x = x;
        b.y = y;
        x += b.w + 1;
        shelf = std::max(shelf, b.h);
    }
    // Doubles until the last shelf and its border fit: y = 300 with a shelf of 50 needs 351 rows
    // and gets 512.
    int height = 64;
    while (height < y + shelf + 1) height *= 2;
    font->m_atlasWidth = width;
    font->m_atlasHeight = height;
    font->m_atlas.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    for (Baked& b : baked) {
        if (b.pixels) {
            for (int row = 0; row < b.h; ++row) {
                std::memcpy(&font->m_atlas[static_cast<size_t>(b.y + row) * width + b.x],
                            b.pixels + static_cast<size_t>(row) * b.w, static_cast<size_t>(b.w));
            }
            stbtt_FreeSDF(b.pixels, nullptr);
            b.glyph.u0 = static_cast<float>(b.x) / width;
            b.glyph.v0 = static_cast<float>(b.y) / height;
            b.glyph.u1 = static_cast<float>(b.x + b.w) / width;
            b.glyph.v1 = static_cast<float>(b.y + b.h) / height;
        }
        font->m_glyphs[b.cp] = b.glyph;
    }
    // Copied once all glyphs have their texture coordinates. In a font without '?', the fallback
    // stays an invisible glyph with no advance.
    auto q = font->m_glyphs.find('?');
    if (q != font->m_glyphs.end()) font->m_fallback = q->second;
    return font;
}

const Glyph& Font::Find(uint32_t codepoint) const {
    auto it = m_glyphs.find(codepoint);
    return it == m_glyphs.end() ? m_fallback : it->second;
}

float Font::Kerning(uint32_t left, uint32_t right) const {
    return static_cast<float>(stbtt_GetCodepointKernAdvance(&m_impl->info, static_cast<int>(left),
                                                            static_cast<int>(right))) *
           m_impl->emScale;
}

}  // namespace engine
