/*
 * Keeps one GL texture holding a font's atlas and uploads it again when a different font object is
 * passed in.
 */
#include "engine/render/gl/GlyphAtlas.h"

namespace engine::gl {

GLuint GlyphAtlas::Texture(const Font& font) {
    if (m_texture && m_font == &font) return m_texture;
    if (!m_texture) glGenTextures(1, &m_texture);
    m_font = &font;
    glBindTexture(GL_TEXTURE_2D, m_texture);
    // Single-byte texels make rows whose length need not be a multiple of 4, the default
    // alignment; without this such rows would be read skewed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font.AtlasWidth(), font.AtlasHeight(), 0, GL_RED, GL_UNSIGNED_BYTE,
                 font.AtlasPixels().data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The default minifying filter expects mipmaps, and none are uploaded, so the texture would be
    // incomplete without this.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return m_texture;
}

void GlyphAtlas::Shutdown() {
    if (m_texture) glDeleteTextures(1, &m_texture);
    m_texture = 0;
    m_font = nullptr;
}

}  // namespace engine::gl
