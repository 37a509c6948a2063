// Private to engine/render: an offscreen colour + depth framebuffer (headless capture).
#pragma once

#include "engine/render/gl/Gl.h"

namespace engine::gl {

class RenderTarget {
public:
    /// (Re)creates the target at this size; false (with a log line) if it is incomplete.
    bool Create(int width, int height);
    void Destroy();
    GLuint Framebuffer() const { return m_framebuffer; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

private:
    GLuint m_framebuffer = 0, m_color = 0, m_depth = 0;
    int m_width = 0, m_height = 0;
};

}  // namespace engine::gl
