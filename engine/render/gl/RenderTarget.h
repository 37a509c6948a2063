// Private to engine/render: an offscreen colour + depth framebuffer (headless capture).
// With samples > 1 (and a driver that offers them) frames draw into a multisampled framebuffer
// and Resolve() copies it into the plain one that pixels are read from.
#pragma once

#include "engine/render/gl/Gl.h"

namespace engine::gl {

class RenderTarget {
public:
    /// (Re)creates the target at this size with up to `samples` samples per pixel (the driver's
    /// limit applies; 0 or 1 for none); false (with a log line) if it is incomplete.
    bool Create(int width, int height, int samples);
    void Destroy();
    /// Where frames draw.
    GLuint Framebuffer() const { return m_drawFramebuffer; }
    /// Makes the drawn frame readable and leaves the readable framebuffer bound for reading.
    void Resolve() const;
    GLuint ReadFramebuffer() const { return m_readFramebuffer; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Samples() const { return m_samples; }

private:
    bool Build(int width, int height, int samples);
    GLuint m_drawFramebuffer = 0, m_readFramebuffer = 0;
    GLuint m_msColor = 0, m_msDepth = 0, m_color = 0, m_depth = 0;
    int m_width = 0, m_height = 0, m_samples = 0;
};

}  // namespace engine::gl
