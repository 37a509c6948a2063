/*
 * Fronts the GL passes with one shared renderer object that holds the frame size, the font and the
 * statistics. Init checks the context and builds the GL objects; until it succeeds, the drawing
 * calls return without touching GL. BeginFrame stores the frame size and binds the target, and
 * DrawWorld, DrawOverlay and ReadPixels then work from that stored size, so it has to come first
 * in a frame. The font follows a separate path: it loads on first use and needs no GL.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Log.h"
#include "engine/render/TextLayout.h"
#include "engine/render/gl/GlRenderer.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#endif

#ifndef GR_DEFAULT_FONT_FILE
#define GR_DEFAULT_FONT_FILE ""
#endif

namespace engine {

Renderer& Renderer::Get() {
    static Renderer instance;
    return instance;
}

Renderer::Renderer() : m_gl(std::make_unique<gl::GlRenderer>()) {
    // Headless screenshot runs can ask for smoothed edges without a code change.
    if (const char* samples = std::getenv("GR_OFFSCREEN_SAMPLES"); samples && *samples)
        m_offscreenSamples = std::max(0, std::atoi(samples));
}

// GL objects are freed only by Shutdown(): at exit the context may already be gone.
Renderer::~Renderer() = default;

bool Renderer::Init() {
    if (m_gl->ready) return true;
#ifdef __EMSCRIPTEN__
    // WebGL calls without a current context throw in JavaScript instead of returning null.
    if (emscripten_webgl_get_current_context() == 0) {
        Log::Error("Renderer: no current GL context");
        return false;
    }
#endif
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!version) {
        Log::Error("Renderer: no current GL context");
        return false;
    }
    // A substring test, so "OpenGL ES 3.2" passes and "OpenGL ES 2.0" is refused.
    if (!std::strstr(version, "OpenGL ES 3") && !std::strstr(version, "WebGL 2")) {
        Log::Error(std::string("Renderer: needs OpenGL ES 3.0, the context is ") + version);
        return false;
    }
    // The first failure skips the remaining Init calls, so the Shutdown below also runs on parts
    // that were not set up.
    if (!m_gl->meshes.Init() || !m_gl->world.Init() || !m_gl->overlay.Init()) {
        Log::Error("Renderer: setting up GL objects failed");
        Shutdown();
        return false;
    }
    m_gl->ready = true;
    return true;
}

void Renderer::Shutdown() {
    m_gl->world.Shutdown();
    m_gl->overlay.Shutdown();
    m_gl->atlas.Shutdown();
    m_gl->meshes.Shutdown();
    m_gl->offscreen.Destroy();
    m_gl->ready = false;
}

gl::GlRenderer& Renderer::GlState() {
    return *m_gl;
}

bool Renderer::IsReady() const {
    return m_gl->ready;
}

void Renderer::SetFontFile(std::string path) {
    m_fontFile = std::move(path);
    m_font.reset();
    m_fontTried = false;
}

std::shared_ptr<Font> Renderer::GetFont() {
    if (m_font || m_fontTried) return m_font;
    // Set before the attempt, so a failed load is not repeated by every text call; SetFontFile
    // clears it to allow another try.
    m_fontTried = true;
    std::string path = m_fontFile;
    if (path.empty()) {
        const char* env = std::getenv("GR_FONT_FILE");
        path = env && *env ? env : GR_DEFAULT_FONT_FILE;
    }
    if (path.empty()) {
        Log::Error("Renderer: no font file set");
        return nullptr;
    }
    m_font = Font::Load(path);
    return m_font;
}

bool Renderer::SetOffscreenTarget(int width, int height) {
    if (!m_gl->ready) return false;
    if (width <= 0 || height <= 0) {
        m_gl->offscreen.Destroy();
        return true;
    }
    // The sample count needs no comparison here, since SetOffscreenSamples rebuilds an existing
    // target itself.
    if (m_gl->offscreen.Framebuffer() && m_gl->offscreen.Width() == width &&
        m_gl->offscreen.Height() == height)
        return true;
    return m_gl->offscreen.Create(width, height, m_offscreenSamples);
}

bool Renderer::SetOffscreenSamples(int samples) {
    m_offscreenSamples = std::max(0, samples);
    // With no target yet, the stored count waits for the next SetOffscreenTarget.
    if (!m_gl->ready || !m_gl->offscreen.Framebuffer()) return true;
    return m_gl->offscreen.Create(m_gl->offscreen.Width(), m_gl->offscreen.Height(), m_offscreenSamples);
}

int Renderer::OffscreenSamples() const {
    return m_gl->offscreen.Samples();
}

void Renderer::BeginFrame(int width, int height) {
    m_frameWidth = width;
    m_frameHeight = height;
    m_stats = {};
    if (!m_gl->ready) return;
    // Buffers of meshes freed since the last frame go before this frame looks any up.
    m_gl->meshes.Purge();
    glBindFramebuffer(GL_FRAMEBUFFER, m_gl->offscreen.Framebuffer());
    glViewport(0, 0, width, height);
}

void Renderer::DrawWorld(const RenderView& view, const DirectionalLight& light,
                         const std::vector<DrawItem>& items, const std::vector<WorldText>& texts) {
    if (!m_gl->ready) return;
    // The font is loaded only if there is text to draw; m_font shares ownership, so the raw
    // pointer stays valid through the draw.
    Font* font = texts.empty() ? nullptr : GetFont().get();
    m_gl->world.Draw(view, light, items, texts, m_gl->Target(m_frameWidth, m_frameHeight), m_gl->meshes, font,
                     m_gl->atlas, m_stats);
}

void Renderer::DrawOverlay(const std::vector<OverlayItem>& items) {
    // Counted before the early return, so the figure also rises when GL is not ready.
    m_stats.overlayItems += static_cast<int>(items.size());
    if (!m_gl->ready || items.empty()) return;
    m_gl->overlay.Draw(items, m_gl->Target(m_frameWidth, m_frameHeight), GetFont().get(), m_gl->atlas);
}

TextMetrics Renderer::MeasureText(std::string_view text, const TextStyle& style, float wrapWidth) {
    auto font = GetFont();
    return font ? engine::MeasureText(*font, text, style, wrapWidth) : TextMetrics{};
}

// When the first check returns false, the caller's buffer and sizes are left as they were.
bool Renderer::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    if (!m_gl->ready || m_frameWidth <= 0 || m_frameHeight <= 0) return false;
    width = m_frameWidth;
    height = m_frameHeight;
    rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    if (m_gl->offscreen.Framebuffer()) {
        // glReadPixels cannot read a multisampled framebuffer, so the samples are resolved first.
        m_gl->offscreen.Resolve();
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    // Keeps rows tightly packed, as rgba expects: at width 3 a row is 12 bytes, which an alignment
    // of 8 would pad to 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return gl::CheckErrors("ReadPixels");
}

Mat4 Renderer::Projection(float fovDeg, float aspect, float nearZ, float farZ) {
    // Left-handed: camera space looks along +z, so the clip-space depth grows with +z.
    return glm::perspectiveLH_NO(fovDeg * DEG2RAD, aspect, nearZ, farZ);
}

}  // namespace engine
