/*
 * Turns GLFW's window callbacks into InputEvents that the game collects with Poll. The constructor
 * stores this object in the window's user pointer, and the free callback functions find it there,
 * convert positions or key codes and call Push. The window must therefore outlive the object, and
 * the object must stay at one address. A window has one user pointer and one callback of each
 * kind, so a second GlfwInput on it takes over from the first.
 */
#include "engine/input/GlfwInput.h"

#include <GLFW/glfw3.h>

namespace engine {

namespace {

GlfwInput* Owner(GLFWwindow* w) {
    return static_cast<GlfwInput*>(glfwGetWindowUserPointer(w));
}

void OnMouseButton(GLFWwindow* w, int button, int action, int /*mods*/) {
    GlfwInput* in = Owner(w);
    // GLFW numbers left, right and middle 0 to 2; extra buttons are dropped.
    if (!in || button > 2) return;
    double x = 0, y = 0;
    // The button callback carries no position, so the cursor is asked for here.
    glfwGetCursorPos(w, &x, &y);
    const Vec2 p = in->ToPixels(x, y);
    if (action == GLFW_PRESS)
        in->Push(InputEvent::Down(p, button));
    else if (action == GLFW_RELEASE)
        in->Push(InputEvent::Up(p, button));
}

void OnCursor(GLFWwindow* w, double x, double y) {
    if (GlfwInput* in = Owner(w)) in->Push(InputEvent::Move(in->ToPixels(x, y)));
}

void OnKey(GLFWwindow* w, int key, int /*scancode*/, int action, int /*mods*/) {
    GlfwInput* in = Owner(w);
    const KeyCode k = KeyFromGlfw(key);
    // Auto-repeat is dropped, so a held key yields one press and, later, one release. Keys without
    // a mapping send nothing.
    if (!in || k == KeyCode::None || action == GLFW_REPEAT) return;
    in->Push(action == GLFW_PRESS ? InputEvent::KeyPress(k) : InputEvent::KeyRelease(k));
}

}  // namespace

// The three ranges are mapped by offset (GLFW_KEY_C becomes KeyCode::A + 2), so KeyCode must keep
// letters, digits and F1 to F12 consecutive and in order.
KeyCode KeyFromGlfw(int key) {
    if (key >= GLFW_KEY_A && key <= GLFW_KEY_Z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + key - GLFW_KEY_A);
    if (key >= GLFW_KEY_0 && key <= GLFW_KEY_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + key - GLFW_KEY_0);
    if (key >= GLFW_KEY_F1 && key <= GLFW_KEY_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + key - GLFW_KEY_F1);
    switch (key) {
        case GLFW_KEY_SPACE:
            return KeyCode::Space;
        case GLFW_KEY_ESCAPE:
            return KeyCode::Escape;
        case GLFW_KEY_ENTER:
            return KeyCode::Return;
        // Both Enter keys give Return, so readers of the events cannot tell them apart.
        case GLFW_KEY_KP_ENTER:
            return KeyCode::Return;
        case GLFW_KEY_BACKSPACE:
            return KeyCode::Backspace;
        case GLFW_KEY_TAB:
            return KeyCode::Tab;
        case GLFW_KEY_DELETE:
            return KeyCode::Delete;
        case GLFW_KEY_LEFT:
            return KeyCode::LeftArrow;
        case GLFW_KEY_RIGHT:
            return KeyCode::RightArrow;
        case GLFW_KEY_UP:
            return KeyCode::UpArrow;
        case GLFW_KEY_DOWN:
            return KeyCode::DownArrow;
        case GLFW_KEY_LEFT_SHIFT:
            return KeyCode::LeftShift;
        case GLFW_KEY_RIGHT_SHIFT:
            return KeyCode::RightShift;
        case GLFW_KEY_LEFT_CONTROL:
            return KeyCode::LeftControl;
        case GLFW_KEY_RIGHT_CONTROL:
            return KeyCode::RightControl;
        case GLFW_KEY_LEFT_ALT:
            return KeyCode::LeftAlt;
        case GLFW_KEY_RIGHT_ALT:
            return KeyCode::RightAlt;
        case GLFW_KEY_MINUS:
            return KeyCode::Minus;
        case GLFW_KEY_EQUAL:
            return KeyCode::Equals;
        case GLFW_KEY_COMMA:
            return KeyCode::Comma;
        case GLFW_KEY_PERIOD:
            return KeyCode::Period;
        case GLFW_KEY_SLASH:
            return KeyCode::Slash;
        default:
            return KeyCode::None;
    }
}

GlfwInput::GlfwInput(void* window) : m_window(window) {
    auto* w = static_cast<GLFWwindow*>(window);
    glfwSetWindowUserPointer(w, this);
    glfwSetMouseButtonCallback(w, OnMouseButton);
    glfwSetCursorPosCallback(w, OnCursor);
    glfwSetKeyCallback(w, OnKey);
}

// Needs the window still alive. The callbacks go first, then the pointer they read.
GlfwInput::~GlfwInput() {
    auto* w = static_cast<GLFWwindow*>(m_window);
    glfwSetMouseButtonCallback(w, nullptr);
    glfwSetCursorPosCallback(w, nullptr);
    glfwSetKeyCallback(w, nullptr);
    glfwSetWindowUserPointer(w, nullptr);
}

// GLFW reports the cursor in window coordinates from the top left; the result is in framebuffer
// pixels from the bottom left. For an 800x600 window with a 1600x1200 framebuffer, (100, 50)
// becomes (200, 1100).
Vec2 GlfwInput::ToPixels(double x, double y) const {
    auto* w = static_cast<GLFWwindow*>(m_window);
    int ww = 0, wh = 0, fw = 0, fh = 0;
    glfwGetWindowSize(w, &ww, &wh);
    glfwGetFramebufferSize(w, &fw, &fh);
    // A window of zero size falls back to a factor of 1 to avoid dividing by zero.
    const double sx = ww > 0 ? static_cast<double>(fw) / ww : 1.0;
    const double sy = wh > 0 ? static_cast<double>(fh) / wh : 1.0;
    return {static_cast<float>(x * sx), static_cast<float>(fh - y * sy)};
}

// Appends in order of arrival and leaves what `out` already holds; clearing the queue means each
// event is delivered once.
void GlfwInput::Poll(std::vector<InputEvent>& out) {
    out.insert(out.end(), m_pending.begin(), m_pending.end());
    m_pending.clear();
}

}  // namespace engine
