/*
 * Manages the renderbuffers and framebuffers of an offscreen target. Create tries a multisampled
 * build first and falls back to a plain one. The plain framebuffer is built either way; the draw
 * framebuffer is the same object without multisampling and a separate one with it, and Resolve and
 * Destroy tell the cases apart by comparing the two names. Resolve has to run after drawing and
 * before pixels are read.
 */
#include "engine/render/gl/RenderTarget.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"

namespace engine::gl {
namespace {

GLuint Renderbuffer(GLenum format, int width, int height, int samples) {
    GLuint rb = 0;
    glGenRenderbuffers(1, &rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    if (samples > 0) {
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
    } else {
        glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return rb;
}

// Leaves the new framebuffer bound, which the completeness checks in Build rely on. Colour and
// depth must have the same sample count to be complete.
GLuint MakeFramebuffer(GLuint color, GLuint depth) {
    GLuint fb = 0;
    glGenFramebuffers(1, &fb);
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    return fb;
}

}  // namespace

bool RenderTarget::Create(int width, int height, int samples) {
    // The old target goes first, so a failed Create leaves an empty object rather than the
    // previous size.
    Destroy();
    if (width <= 0 || height <= 0) return false;
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // Asking for 8 where the driver's limit is 4 gives 4.
    samples = std::min(samples, static_cast<int>(maxSamples));
    if (samples > 1 && Build(width, height, samples)) return true;
    // A failed multisampled build leaves its objects behind, and the next Build would overwrite
    // their names and leak them.
    Destroy();
    if (Build(width, height, 0)) return true;
    Log::Error("Renderer: offscreen target " + std::to_string(width) + "x" + std::to_string(height) +
               " is incomplete");
    Destroy();
    return false;
}

// Does not clean up on failure; Create does that. The size and sample count are stored only on
// success.
bool RenderTarget::Build(int width, int height, int samples) {
    m_color = Renderbuffer(GL_RGBA8, width, height, 0);
    m_depth = Renderbuffer(GL_DEPTH24_STENCIL8, width, height, 0);
    m_readFramebuffer = MakeFramebuffer(m_color, m_depth);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    m_drawFramebuffer = m_readFramebuffer;
    if (complete && samples > 0) {
        m_msColor = Renderbuffer(GL_RGBA8, width, height, samples);
        m_msDepth = Renderbuffer(GL_DEPTH24_STENCIL8, width, height, samples);
        m_drawFramebuffer = MakeFramebuffer(m_msColor, m_msDepth);
        complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetError();  // an unsupported sample count is reported through completeness
    if (!complete) return false;
    m_width = width;
    m_height = height;
    m_samples = samples;
    return true;
}

void RenderTarget::Resolve() const {
    if (m_drawFramebuffer != m_readFramebuffer) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_drawFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_readFramebuffer);
        // A multisample resolve needs source and destination areas of equal size. Only colour is
        // copied, so the plain depth buffer does not receive the frame's depth.
        glBlitFramebuffer(0, 0, m_width, m_height, 0, 0, m_width, m_height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, m_readFramebuffer);
}

void RenderTarget::Destroy() {
    // Without multisampling both names are the same framebuffer, which the next line deletes once.
    if (m_drawFramebuffer && m_drawFramebuffer != m_readFramebuffer)
        glDeleteFramebuffers(1, &m_drawFramebuffer);
    if (m_readFramebuffer) glDeleteFramebuffers(1, &m_readFramebuffer);
    for (GLuint* rb : {&m_msColor, &m_msDepth, &m_color, &m_depth}) {
        if (*rb) glDeleteRenderbuffers(1, rb);
        *rb = 0;
    }
    m_drawFramebuffer = m_readFramebuffer = 0;
    m_width = m_height = m_samples = 0;
}

}  // namespace engine::gl
