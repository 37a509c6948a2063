/*
 * Opens a GLFW window with an OpenGL ES context and drives the engine in it. Open must succeed
 * before Run, which attaches the engine and then loops over Frame: poll events, update the screen
 * size, run the engine, swap. The focus and iconify callbacks find the window's FramePause through
 * Pauses(), and Run asks that pause on each turn whether to run a frame or wait. The destructor
 * also copes with an Open that stopped halfway.
 */
#include "engine/platform/DesktopWindow.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/input/GlfwInput.h"
#include "engine/input/Input.h"
#include "engine/input/InputModule.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiModule.h"

namespace engine {

namespace {

void OnGlfwError(int code, const char* text) {
    Log::Error("Window system error " + std::to_string(code) + ": " + text);
}

GLFWwindow* Win(void* w) {
    return static_cast<GLFWwindow*>(w);
}

// GLFW's window user pointer belongs to the input backend: each window's pause is found here.
std::vector<std::pair<GLFWwindow*, FramePause*>>& Pauses() {
    static std::vector<std::pair<GLFWwindow*, FramePause*>> pauses;
    return pauses;
}
// Drops an old entry first, so a window has at most one; a null pause only removes it. The
// destructor needs that, since the entry points into the DesktopWindow.
void Register(GLFWwindow* w, FramePause* pause) {
    auto& all = Pauses();
    std::erase_if(all, [w](const auto& e) { return e.first == w; });
    if (pause) all.emplace_back(w, pause);
}
FramePause* Find(GLFWwindow* w) {
    for (auto& [window, pause] : Pauses())
        if (window == w) return pause;
    return nullptr;
}
void OnFocus(GLFWwindow* w, int focused) {
    if (FramePause* p = Find(w)) p->SetFocused(focused == GLFW_TRUE);
}
void OnIconify(GLFWwindow* w, int iconified) {
    if (FramePause* p = Find(w)) p->SetHidden(iconified == GLFW_TRUE);
}

}  // namespace

DesktopWindow::DesktopWindow() = default;

// The order matters: input goes while its window exists, the renderer while its context does, and
// glfwTerminate comes last. The tests on m_window and m_glfwReady skip what Open never reached.
DesktopWindow::~DesktopWindow() {
    m_input.reset();
    if (m_window) {
        Register(Win(m_window), nullptr);
        Renderer::Get().Shutdown();
        glfwDestroyWindow(Win(m_window));
    }
    if (m_glfwReady) glfwTerminate();
}

// A variable that is set but empty counts as missing.
bool DesktopWindow::DisplayAvailable() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

bool DesktopWindow::Open(const Options& options) {
    m_options = options;
    glfwSetErrorCallback(OnGlfwError);
    if (!glfwInit()) {
        Log::Error("The window system could not start (no display?)");
        return false;
    }
    m_glfwReady = true;
    // Window hints persist from one window to the next, so they start from the defaults. For the
    // same reason the second attempt below changes only GLFW_SAMPLES.
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    glfwWindowHint(GLFW_SAMPLES, 4);
    GLFWwindow* w = glfwCreateWindow(options.width, options.height, options.title.c_str(), nullptr, nullptr);
    if (!w) {
        // Some drivers offer no multisampled configuration: smooth edges are not worth no game.
        Log::Warning("No multisampled window could be made; trying without multisampling");
        glfwWindowHint(GLFW_SAMPLES, 0);
        w = glfwCreateWindow(options.width, options.height, options.title.c_str(), nullptr, nullptr);
    }
    if (!w) {
        Log::Error("No window with an OpenGL ES 3.0 context could be made");
        return false;
    }
    m_window = w;
    Register(w, &m_pause);
    glfwSetWindowFocusCallback(w, OnFocus);
    glfwSetWindowIconifyCallback(w, OnIconify);
    glfwMakeContextCurrent(w);
    // The swap interval applies to the current context, so this must follow
    // glfwMakeContextCurrent.
    glfwSwapInterval(options.vsync ? 1 : 0);
    if (!Renderer::Get().Init()) {
        Log::Error("The renderer could not start in the window's context");
        return false;
    }
    m_input = std::make_unique<GlfwInput>(m_window);
    UpdateScreen();
    return true;
}

void DesktopWindow::Attach(Engine& engine) {
    engine.GetModule<InputModule>().SetBackend(m_input.get());
    engine.GetModule<RenderModule>();
    engine.GetModule<UiModule>();
    UpdateScreen();
}

void DesktopWindow::UpdateScreen() {
    if (!m_window) return;
    const int w = framebufferWidth(), h = framebufferHeight();
    Screen::SetSize(w, h);
    Screen::SetDpi(dpi());
    Graphics::SetScreenSize(w, h);
}

bool DesktopWindow::ShouldClose() const {
    return !m_window || glfwWindowShouldClose(Win(m_window));
}

int DesktopWindow::framebufferWidth() const {
    int w = 0, h = 0;
    if (m_window) glfwGetFramebufferSize(Win(m_window), &w, &h);
    return w;
}

int DesktopWindow::framebufferHeight() const {
    int w = 0, h = 0;
    if (m_window) glfwGetFramebufferSize(Win(m_window), &w, &h);
    return h;
}

// A window that is not full screen has no monitor of its own, so the primary one is measured. A
// mode 1920 pixels wide on a monitor 527 mm wide gives 1920 / (527 / 25.4), about 92.5.
float DesktopWindow::dpi() const {
    GLFWmonitor* monitor = m_window ? glfwGetWindowMonitor(Win(m_window)) : nullptr;
    if (!monitor) monitor = glfwGetPrimaryMonitor();
    if (!monitor) return 0;
    int mmWidth = 0, mmHeight = 0;
    glfwGetMonitorPhysicalSize(monitor, &mmWidth, &mmHeight);
    const GLFWvidmode* mode = glfwGetVideoMode(monitor);
    if (mmWidth <= 0 || !mode || mode->width <= 0) return 0;
    // The video mode counts the monitor's pixels, which are the framebuffer's pixels.
    const float dpi = static_cast<float>(mode->width) / (static_cast<float>(mmWidth) / 25.4f);
    return std::clamp(dpi, 72.0f, 640.0f);
}

// Events are polled before the size is read, so a resize counts in this same frame. A close
// request arriving in that poll still lets the frame finish before false is returned.
bool DesktopWindow::Frame(Engine& engine, float realDelta) {
    if (ShouldClose()) return false;
    glfwPollEvents();
    UpdateScreen();
    engine.Frame(std::max(realDelta, 0.0f));
    if (m_beforeSwap) m_beforeSwap();
    glfwSwapBuffers(Win(m_window));
    return !ShouldClose();
}

long DesktopWindow::Run(Engine& engine) {
    Attach(engine);
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    long frames = 0;
    while (!ShouldClose() && !Application::quitRequested()) {
        const auto now = Clock::now();
        // Called on paused turns too: that call records the pause, so that the first frame back
        // gets 0. A pause that begins while Frame polls events takes effect on the next turn.
        const float dt = m_pause.FrameTime(std::chrono::duration<float>(now - last).count());
        last = now;
        if (m_pause.paused()) {
            // Nothing runs while paused; wake for the event that ends the pause (or the close).
            glfwWaitEventsTimeout(0.25);
            continue;
        }
        // The very first frame has no earlier one to measure from, so it gets one sixtieth of a
        // second, even when the window started out paused.
        if (!Frame(engine, frames == 0 ? 1.0f / 60.0f : dt)) break;
        ++frames;
    }
    // Closing the window is the player quitting: what a quit keeps is kept now.
    Application::NotifyExit();
    return frames;
}

}  // namespace engine
