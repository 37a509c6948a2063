// Private to engine/render: the 2D pass — rounded rectangles and text, in item order, one draw.
#pragma once

#include <vector>

#include "engine/render/Font.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/gl/GlyphAtlas.h"
#include "engine/render/gl/WorldPass.h"

namespace engine::gl {

class OverlayPass {
public:
    bool Init();
    void Shutdown();
    void Draw(const std::vector<OverlayItem>& items, const FrameTarget& target, Font* font,
              GlyphAtlas& atlas);
    /// The vertices of the last Draw (12 floats each: position, local, shape, colour).
    const std::vector<float>& LastVertices() const { return m_vertices; }

private:
    void AddRect(const OverlayItem& item);
    void AddText(const OverlayItem& item, const Font& font);
    void AddVertex(const Mat4& transform, Vec2 p, Vec2 local, Vec4 shape, const Color& color);

    GLuint m_program = 0, m_vao = 0, m_buffer = 0;
    GLint m_screen = -1, m_atlas = -1;
    std::vector<float> m_vertices;
};

}  // namespace engine::gl
