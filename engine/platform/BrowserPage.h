// The game in a web page (emscripten): a WebGL 2 context on the page's canvas, the frame loop
// on requestAnimationFrame, input from BrowserInput. The canvas's drawing buffer follows its
// CSS box times the device pixel ratio, capped (a software rasteriser or a small GPU cannot fill
// a phone's full resolution at frame rate); Screen::dpi is 96 times the ratio used, so a drag of
// one inch aims alike on every screen. The loop pauses while the tab is hidden and the first
// frame after it counts as one normal frame.
//
// Leaving the page (hidden, or the page going away) is the player quitting: what a quit keeps
// is kept then (Application::NotifyExit), once per leave. Sound starts on the first touch, click
// or key, inside that event's own handler as browsers require, and stops while the page is
// hidden. A lost WebGL context pauses the game with a message; when the browser gives it back
// every GPU object is built again and the game goes on where it stood. No emscripten type
// appears here.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Engine.h"

namespace engine {

class BrowserInput;

class BrowserPage {
public:
    struct Options {
        std::string canvas = "#canvas";  // CSS selector of the canvas
        float maxPixelRatio = 2.0f;      // drawing-buffer pixels per CSS pixel, at most
        int maxPixels = 1280 * 720;      // drawing-buffer size, at most (the ratio gives way)
    };

    BrowserPage();
    ~BrowserPage();
    BrowserPage(const BrowserPage&) = delete;
    BrowserPage& operator=(const BrowserPage&) = delete;

    /// Creates the WebGL 2 context and the renderer; false (and the page shows why) without one.
    bool Open(const Options& options);
    /// Connects the engine: page input and the screen size follow the canvas.
    void Attach(Engine& engine);
    /// Starts the frame loop and returns; frames run from the browser's animation callbacks
    /// for as long as the page lives. The engine and this page must outlive main().
    void Run(Engine& engine);
    /// One frame with the given real elapsed time (the engine clamps it).
    void Frame(float realDelta);

    /// For tests that compare the page with the simulator: the animation loop runs no frames
    /// any more, only Step() does, each one `delta` seconds of game time whatever the real time.
    void HoldClock() { m_held = true; }
    bool clockHeld() const { return m_held; }
    /// Runs `frames` frames of `delta` seconds; nothing unless the clock is held.
    void Step(int frames, float delta);

    /// Shows a message over the page (no WebGL 2, a broken scene).
    static void ShowMessage(const std::string& text);
    /// The drawing-buffer ratio for a device pixel ratio and a CSS box under the caps.
    static float PixelRatio(float devicePixelRatio, double cssWidth, double cssHeight,
                            const Options& options);

    /// The page is hidden (true) or shown again: frames and sound stop, and hiding saves.
    void SetHidden(bool hidden);
    /// The page is going away (pagehide): saves unless this leave already did.
    void Leave();
    /// The WebGL context was lost: the game pauses and the page says why.
    void ContextLost();
    /// The browser gave the context back: the renderer is built anew and the game goes on.
    /// False (with a message) when it cannot be.
    bool ContextRestored();
    /// The page covers the game (it asks a phone held sideways to turn upright): no frames run
    /// meanwhile; nothing is saved, the player is still there.
    void SetCovered(bool covered);
    /// A touch, click or key, called inside the event's handler: sound may start now.
    static void Gesture();

    bool hidden = false;       // the tab is in the background: no frames run
    bool contextLost = false;  // no frames run until the context is back
    bool covered = false;      // the page shows something over the game
    double lastFrameMs = -1;   // time of the last frame; -1 until one ran or after a pause

private:
    void UpdateScreen();
    bool CreateContext();
    void UpdatePause();
    bool m_leaveSaved = false;  // this leave's save is done; cleared when the page shows again
    bool m_loopPaused = false;
    Options m_options;
    Engine* m_engine = nullptr;
    std::unique_ptr<BrowserInput> m_input;
    int m_context = 0;
    int m_width = 0, m_height = 0;
    double m_cssWidth = 0, m_cssHeight = 0;
    float m_ratio = 1;
    bool m_held = false;
};

}  // namespace engine
