// The game's view of the pointer and the keyboard for the current frame.
// States are sampled once per frame, before time advances (the input module's BeginFrame): a
// press and a release in the same frame read as both Down and Up that frame, not held.
// Without an engine or an input module every query reads as nothing pressed.
#pragma once

#include "engine/input/KeyCode.h"
#include "engine/math/Math.h"

namespace engine {

class Input {
public:
    static constexpr int MAX_BUTTONS = 3;

    /// Pressed during this frame.
    static bool GetMouseButtonDown(int button);
    /// Held at the end of this frame's sampling.
    static bool GetMouseButton(int button);
    /// Released during this frame.
    static bool GetMouseButtonUp(int button);
    /// The pointer in pixels, origin bottom-left, y up (the last position reported).
    static Vec2 mousePosition();

    static bool GetKeyDown(KeyCode key);
    static bool GetKey(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    /// Any key or pointer button pressed this frame.
    static bool anyKeyDown();
};

/// The screen the game draws on. Set by the platform (window, browser, headless runner).
class Screen {
public:
    static int width();
    static int height();
    /// Dots per inch; 0 when unknown.
    static float dpi();
    static void SetSize(int width, int height);
    static void SetDpi(float dpi);
};

}  // namespace engine
