// The desktop window: GLFW 3.3 with an OpenGL ES 3.0 context created through EGL, portrait
// 540 x 960 by default, resizable, vsync. Run() drives the engine's frame loop until the window
// closes or the game asks to quit, handing it the real frame time; the engine clamps that to
// Time::maximumDeltaTime, so a stalled window does not produce a giant step and a slow machine
// runs the game at the same speed as the other platforms. While the window is unfocused or
// minimised the game is paused: no frame runs and no time passes. No GLFW type appears here.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/platform/FramePause.h"

namespace engine {

class GlfwInput;

class DesktopWindow {
public:
    struct Options {
        std::string title = "Gate Runner";
        int width = 540;
        int height = 960;
        bool vsync = true;
    };

    DesktopWindow();
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    /// Opens the window and makes its context current; false (logged) without a display or
    /// a GLES 3 context.
    bool Open(const Options& options);
    /// Whether a display is there to open a window on (without opening one).
    static bool DisplayAvailable();

    /// Connects the engine: window input and the screen size follow this window.
    void Attach(Engine& engine);
    /// Runs frames until closed or Application::Quit(); returns the number of frames run.
    long Run(Engine& engine);
    /// One frame: events, screen size, engine frame, buffer swap. False once the window closed.
    bool Frame(Engine& engine, float realDelta);

    /// Called after each frame is drawn, before it is shown (the frame can still be read back).
    void SetBeforeSwap(std::function<void()> hook) { m_beforeSwap = std::move(hook); }

    bool ShouldClose() const;
    /// True while the window is unfocused or minimised: Run() runs no frame and time stands still.
    bool paused() const { return m_pause.paused(); }
    int framebufferWidth() const;
    int framebufferHeight() const;
    /// Dots per inch of the window's monitor from its physical size, clamped to 72..640;
    /// 0 when the monitor does not report a size.
    float dpi() const;

private:
    void UpdateScreen();
    void* m_window = nullptr;
    std::unique_ptr<GlfwInput> m_input;
    Options m_options;
    bool m_glfwReady = false;
    std::function<void()> m_beforeSwap;
    FramePause m_pause;
};

}  // namespace engine
