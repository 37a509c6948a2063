// Private to engine/render: the font's distance-field atlas as a GL texture.
#pragma once

#include "engine/render/Font.h"
#include "engine/render/gl/Gl.h"

namespace engine::gl {

class GlyphAtlas {
public:
    /// The texture for `font`, uploaded the first time (or when the font changes).
    GLuint Texture(const Font& font);
    void Shutdown();

private:
    const Font* m_font = nullptr;
    GLuint m_texture = 0;
};

}  // namespace engine::gl
