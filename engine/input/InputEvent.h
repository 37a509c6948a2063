// One raw input event as a backend reports it; the input module turns the events of a frame
// into pressed / held / released states.
#pragma once

#include <vector>

#include "engine/input/KeyCode.h"
#include "engine/math/Math.h"

namespace engine {

struct InputEvent {
    enum class Type { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp };
    Type type = Type::PointerMove;
    int button = 0;       // pointer events; the first touch is button 0
    Vec2 position{0, 0};  // pointer events: pixels, origin bottom-left, y up
    KeyCode key = KeyCode::None;

    static InputEvent Down(Vec2 p, int button = 0) { return {Type::PointerDown, button, p, KeyCode::None}; }
    static InputEvent Move(Vec2 p) { return {Type::PointerMove, 0, p, KeyCode::None}; }
    static InputEvent Up(Vec2 p, int button = 0) { return {Type::PointerUp, button, p, KeyCode::None}; }
    static InputEvent KeyPress(KeyCode k) { return {Type::KeyDown, 0, {0, 0}, k}; }
    static InputEvent KeyRelease(KeyCode k) { return {Type::KeyUp, 0, {0, 0}, k}; }
};

/// Where events come from: the window, the browser, or a script.
class InputBackend {
public:
    virtual ~InputBackend() = default;
    /// Appends the events that arrived since the last call, oldest first.
    virtual void Poll(std::vector<InputEvent>& out) = 0;
};

}  // namespace engine
