/*
 * Builds one triangle list on the CPU from the frame's 2D items and blends it over the target, so
 * later items cover earlier ones. Draw refills m_vertices on each call: AddRect and AddText append
 * six vertices per rectangle or glyph through AddVertex, and the shape's fourth float tells the
 * fragment shader which kind it has. Init has to succeed before Draw, since it creates the
 * program, buffer and vertex layout that Draw binds.
 */
#include "engine/render/gl/OverlayPass.h"

#include <algorithm>

#include "engine/render/TextLayout.h"
#include "engine/render/gl/Shaders.h"

namespace engine::gl {
namespace {
// Has to equal both the sum of the attribute sizes in Init and the number of floats AddVertex
// appends.
constexpr int FLOATS_PER_VERTEX = 12;  // position 2, local 2, shape 4, colour 4
}

bool OverlayPass::Init() {
    m_program = BuildProgram(shaders::OVERLAY_VS, shaders::OVERLAY_FS, "overlay");
    if (!m_program) return false;
    m_screen = glGetUniformLocation(m_program, "uScreen");
    m_atlas = glGetUniformLocation(m_program, "uAtlas");
    glGenVertexArrays(1, &m_vao);
    glGenBuffers(1, &m_buffer);
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
    const GLsizei stride = FLOATS_PER_VERTEX * sizeof(float);
    const GLint sizes[] = {2, 2, 4, 4};
    size_t offset = 0;
    // Indices 0 to 3 are the layout locations in OVERLAY_VS; the byte offsets come out as 0, 8, 16
    // and 32 in a stride of 48. Each pointer call records the buffer bound at that moment, so
    // m_buffer must already be bound.
    for (GLuint i = 0; i < 4; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
        offset += static_cast<size_t>(sizes[i]) * sizeof(float);
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return CheckErrors("overlay pass init");
}

void OverlayPass::Shutdown() {
    if (m_program) glDeleteProgram(m_program);
    if (m_vao) glDeleteVertexArrays(1, &m_vao);
    if (m_buffer) glDeleteBuffers(1, &m_buffer);
    m_program = m_vao = m_buffer = 0;
}

// Transforming here rather than in a uniform lets items with different transforms share the draw.
// Only x and y are kept, so a perspective transform would lose its divide.
void OverlayPass::AddVertex(const Mat4& transform, Vec2 p, Vec2 local, Vec4 shape, const Color& c) {
    const Vec4 screen = transform * Vec4(p, 0, 1);
    m_vertices.insert(m_vertices.end(), {screen.x, screen.y, local.x, local.y, shape.x, shape.y, shape.z,
                                         shape.w, c.r, c.g, c.b, c.a});
}

void OverlayPass::AddRect(const OverlayItem& item) {
    const Vec2 size = glm::abs(item.size);
    if (size.x <= 0 || size.y <= 0 || item.color.a <= 0) return;
    const Vec2 half = size * 0.5f;
    // Uses the signed size, so a negative one extends back from the position: x 100 with width -40
    // centres on 80 and covers 60 to 100.
    const Vec2 center = item.position + item.size * 0.5f;
    // A radius beyond the shorter half side would break the distance formula; a 100x20 rectangle
    // asking for 50 gets 10, which makes round ends.
    const float radius = std::clamp(item.cornerRadius, 0.0f, std::min(half.x, half.y));
    const Vec4 shape(half, radius, 0);
    // One pixel of margin leaves room for the anti-aliased edge outside the rectangle.
    const Vec2 lo = -half - Vec2(1), hi = half + Vec2(1);
    const Vec2 corners[6] = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y},
                             {lo.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
    for (const Vec2& c : corners) AddVertex(item.transform, center + c, c, shape, item.color);
}

void OverlayPass::AddText(const OverlayItem& item, const Font& font) {
    if (item.style.color.a <= 0) return;
    const TextLayoutResult layout = LayoutText(font, item.text, item.style, item.size);
    // Mode 1 makes the shader read local as an atlas coordinate; the other three values are unused
    // for glyphs.
    const Vec4 shape(0, 0, 0, 1);
    for (const GlyphQuad& q : layout.quads) {
        const Vec2 a = item.position + q.min, b = item.position + q.max;
        const Color& c = item.style.color;
        AddVertex(item.transform, {a.x, a.y}, {q.uvMin.x, q.uvMin.y}, shape, c);
        AddVertex(item.transform, {b.x, a.y}, {q.uvMax.x, q.uvMin.y}, shape, c);
        AddVertex(item.transform, {b.x, b.y}, {q.uvMax.x, q.uvMax.y}, shape, c);
        AddVertex(item.transform, {a.x, a.y}, {q.uvMin.x, q.uvMin.y}, shape, c);
        AddVertex(item.transform, {b.x, b.y}, {q.uvMax.x, q.uvMax.y}, shape, c);
        AddVertex(item.transform, {a.x, b.y}, {q.uvMin.x, q.uvMax.y}, shape, c);
    }
}

void OverlayPass::Draw(const std::vector<OverlayItem>& items, const FrameTarget& target, Font* font,
                       GlyphAtlas& atlas) {
    if (target.width <= 0 || target.height <= 0) return;
    m_vertices.clear();
    for (const OverlayItem& item : items) {
        if (item.kind == OverlayItem::Kind::Rect) {
            AddRect(item);
        } else if (font && !item.text.empty()) {
            AddText(item, *font);
        }
    }
    // Returns before any GL state is touched.
    if (m_vertices.empty()) return;

    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glViewport(0, 0, target.width, target.height);
    glDisable(GL_DEPTH_TEST);
    // An item's transform may mirror it and flip its winding, so culling could drop it.
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // Alpha has its own source factor so coverage adds up properly: 0.5 over an opaque pixel stays
    // 1, where GL_SRC_ALPHA would leave 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(m_program);
    glUniform2f(m_screen, static_cast<float>(target.width), static_cast<float>(target.height));
    glActiveTexture(GL_TEXTURE0);
    if (font) glBindTexture(GL_TEXTURE_2D, atlas.Texture(*font));
    glUniform1i(m_atlas, 0);
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_vertices.size() * sizeof(float)),
                 m_vertices.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(m_vertices.size() / FLOATS_PER_VERTEX));
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    // Depth clears obey this mask too, so a later clear would do nothing if it stayed off.
    glDepthMask(GL_TRUE);
}

}  // namespace engine::gl
