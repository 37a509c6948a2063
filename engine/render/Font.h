// A TrueType font baked into a signed-distance glyph atlas, so one atlas draws every size.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

/// Glyph metrics in em units (multiply by the text size), y up from the baseline at the pen.
struct Glyph {
    float advance = 0;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // quad: bottom-left, top-right
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // atlas texcoords of the quad's top-left / bottom-right
    bool visible = false;                  // false for blanks (no quad)
};

class Font {
public:
    /// Loads and bakes the file; nullptr (and an error line in the log) when it cannot.
    static std::shared_ptr<Font> Load(const std::string& path);
    ~Font();

    /// The glyph for a code point; characters the atlas lacks map to '?'.
    const Glyph& Find(uint32_t codepoint) const;
    /// Extra advance between two code points, em units.
    float Kerning(uint32_t left, uint32_t right) const;

    float Ascent() const { return m_ascent; }    // em units, positive
    float Descent() const { return m_descent; }  // em units, negative
    float LineHeight() const { return m_lineHeight; }

    /// Single-channel atlas, rows top to bottom; 0.5 is the glyph outline.
    int AtlasWidth() const { return m_atlasWidth; }
    int AtlasHeight() const { return m_atlasHeight; }
    const std::vector<uint8_t>& AtlasPixels() const { return m_atlas; }
    /// Atlas pixels per em and the distance range in atlas pixels that spans 0..1.
    float BakeSize() const { return m_bakeSize; }
    float DistanceRange() const { return m_distanceRange; }

private:
    struct Impl;
    Font() = default;
    std::unique_ptr<Impl> m_impl;
    std::unordered_map<uint32_t, Glyph> m_glyphs;
    Glyph m_fallback;
    float m_ascent = 0, m_descent = 0, m_lineHeight = 0;
    int m_atlasWidth = 0, m_atlasHeight = 0;
    std::vector<uint8_t> m_atlas;
    float m_bakeSize = 48.0f;
    float m_distanceRange = 12.0f;
};

}  // namespace engine
