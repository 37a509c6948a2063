/*
 * Creates an OpenGL ES 3.0 context that has no surface and lets the Renderer draw into its own
 * offscreen target. Init opens a display, makes the context current, and only then starts the
 * Renderer and sizes its target through Resize. Shutdown undoes this in reverse, and the capture
 * methods read back what the Renderer last drew.
 */
#include "engine/render/HeadlessContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/Graphics.h"
#include "engine/render/Renderer.h"

namespace engine {
namespace {

std::string Hex(EGLint e) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%04x", static_cast<unsigned>(e));
    return buf;
}

// Prefers Mesa's surfaceless platform (no X, no GPU device needed); falls back to the
// default display, which honours EGL_PLATFORM=surfaceless.
EGLDisplay OpenDisplay() {
#ifndef __EMSCRIPTEN__  // a page has no surfaceless platform, only its canvas
    // Querying with no display returns the client extensions, which must be known before a
    // platform display can be requested.
    const char* ext = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (ext && std::strstr(ext, "EGL_MESA_platform_surfaceless")) {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay) {
            EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            if (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr)) return d;
        }
    }
#endif
    EGLDisplay d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr)) return d;
    return EGL_NO_DISPLAY;
}

}  // namespace

HeadlessContext::~HeadlessContext() {
    Shutdown();
}

bool HeadlessContext::Init(int width, int height) {
    // A repeated Init keeps the live context and only changes the size.
    if (m_context) return Resize(width, height);
    EGLDisplay display = OpenDisplay();
    if (display == EGL_NO_DISPLAY) {
        Log::Error("HeadlessContext: no EGL display (error " + Hex(eglGetError()) + ")");
        return false;
    }
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        Log::Error("HeadlessContext: EGL has no OpenGL ES");
        eglTerminate(display);
        return false;
    }
    // A surface type of 0 accepts configs without any surface support; left out, EGL would by
    // default demand window support.
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, 0,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    eglChooseConfig(display, configAttributes, &config, 1, &count);
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    EGLContext context =
        eglCreateContext(display, count > 0 ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        Log::Error("HeadlessContext: cannot create a GLES 3.0 context (error " + Hex(eglGetError()) + ")");
        eglTerminate(display);
        return false;
    }
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        Log::Error("HeadlessContext: cannot make the context current (error " + Hex(eglGetError()) + ")");
        eglDestroyContext(display, context);
        eglTerminate(display);
        return false;
    }
    // Stored before the Renderer starts, because Shutdown returns at once while m_context is null
    // and could not clean up after a failure below.
    m_display = display;
    m_context = context;
    if (!Renderer::Get().Init() || !Resize(width, height)) {
        Shutdown();
        return false;
    }
    return true;
}

bool HeadlessContext::Resize(int width, int height) {
    // The target is resized first, so on failure the recorded size and the Graphics size keep
    // their old values.
    if (!m_context || !Renderer::Get().SetOffscreenTarget(width, height)) return false;
    m_width = width;
    m_height = height;
    Graphics::SetScreenSize(width, height);
    Renderer::Get().BeginFrame(width, height);
    return true;
}

void HeadlessContext::Shutdown() {
    if (!m_context) return;
    // GL objects can be deleted only while their context is current, so the Renderer goes before
    // the context is released.
    Renderer::Get().Shutdown();
    auto display = static_cast<EGLDisplay>(m_display);
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, static_cast<EGLContext>(m_context));
    // The display stays initialised: EGL displays are per process and other contexts may follow.
    m_context = nullptr;
    m_display = nullptr;
    m_width = m_height = 0;
}

bool HeadlessContext::Capture(std::vector<uint8_t>& rgba) {
    int w = 0, h = 0;
    return m_context && Renderer::Get().ReadPixels(rgba, w, h);
}

bool HeadlessContext::SavePng(const std::string& path) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!m_context || !Renderer::Get().ReadPixels(rgba, w, h)) return false;
    // The qualifier is needed because the member of the same name hides the free function.
    return engine::SavePng(path, w, h, rgba);
}

}  // namespace engine
