// Input in a web page: mouse and touch on the canvas, keys on the window, through emscripten's
// html5 callbacks. The first touch drives the pointer (button 0); other fingers are ignored
// until it lifts. Touches and handled keys are consumed, so the page neither scrolls, zooms nor
// sees emulated mouse events. Positions are canvas pixels, origin bottom-left.
#pragma once

#include <string>
#include <vector>

#include "engine/input/InputEvent.h"

namespace engine {

class BrowserInput : public InputBackend {
public:
    /// Installs the callbacks on the canvas named by the CSS selector (e.g. "#canvas").
    explicit BrowserInput(std::string canvasSelector);
    ~BrowserInput() override;
    BrowserInput(const BrowserInput&) = delete;
    BrowserInput& operator=(const BrowserInput&) = delete;

    void Poll(std::vector<InputEvent>& out) override;

    /// The canvas's CSS box and its drawing-buffer size, for the pixel conversion.
    void SetCanvasGeometry(double cssWidth, double cssHeight, int pixelWidth, int pixelHeight);

    /// Called from the callbacks. Positions are CSS pixels inside the canvas (origin top-left).
    void PointerDown(double x, double y, int button);
    void PointerMove(double x, double y);
    void PointerUp(double x, double y, int button);
    void Key(KeyCode key, bool down) {
        m_pending.push_back(down ? InputEvent::KeyPress(key) : InputEvent::KeyRelease(key));
    }
    /// Lifts every held button (the page lost focus: releases would never arrive).
    void ReleaseAll();

    /// The touch that drives the pointer, or -1.
    long primaryTouch = -1;
    bool buttonsHeld[3] = {false, false, false};

private:
    Vec2 ToPixels(double x, double y) const;
    std::string m_selector;
    std::vector<InputEvent> m_pending;
    Vec2 m_last{0, 0};
    double m_cssWidth = 1, m_cssHeight = 1;
    int m_pixelWidth = 1, m_pixelHeight = 1;
};

/// The engine key for a DOM KeyboardEvent.code ("KeyA", "Digit1", "ArrowUp" ...); None if unused.
KeyCode KeyFromDomCode(const char* code);

}  // namespace engine
