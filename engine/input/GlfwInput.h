// Input from a desktop window (GLFW): mouse button 0..2, the cursor in framebuffer pixels with
// the origin at the bottom-left, and keys. The window is passed as an opaque handle so this
// header stays free of GLFW types.
#pragma once

#include <vector>

#include "engine/input/InputEvent.h"

namespace engine {

class GlfwInput : public InputBackend {
public:
    /// Installs the window's mouse, cursor and key callbacks; `glfwWindow` is a GLFWwindow*.
    explicit GlfwInput(void* glfwWindow);
    ~GlfwInput() override;
    GlfwInput(const GlfwInput&) = delete;
    GlfwInput& operator=(const GlfwInput&) = delete;

    void Poll(std::vector<InputEvent>& out) override;

    /// Called from the window's callbacks.
    void Push(const InputEvent& e) { m_pending.push_back(e); }
    /// Window coordinates (origin top-left) to framebuffer pixels (origin bottom-left).
    Vec2 ToPixels(double x, double y) const;

private:
    void* m_window;
    std::vector<InputEvent> m_pending;
};

/// The engine key for a GLFW key code (KeyCode::None when the game has no use for it).
KeyCode KeyFromGlfw(int glfwKey);

}  // namespace engine
