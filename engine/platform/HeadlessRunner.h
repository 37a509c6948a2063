// A test world without any window: an Engine, scripted input, a fixed screen size and, when
// asked for, offscreen rendering (EGL surfaceless) for screenshots. The same runner drives the
// headless simulator. Only one runner (one Engine) exists at a time.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/input/ScriptedInput.h"

namespace engine {

class HeadlessContext;

class HeadlessRunner {
public:
    struct Options {
        int width = 540;  // screen pixels (portrait)
        int height = 960;
        float dpi = 326;      // a phone's; 0 reads as unknown
        bool render = false;  // draw into an offscreen target (needed for screenshots)
        // With render: draw every frame (as a window would), or only the frames a Screenshot
        // asks for (a long run with a few pictures).
        bool drawEveryFrame = true;
    };

    HeadlessRunner();
    explicit HeadlessRunner(const Options& options);
    ~HeadlessRunner();
    HeadlessRunner(const HeadlessRunner&) = delete;
    HeadlessRunner& operator=(const HeadlessRunner&) = delete;

    Engine& engine() { return *m_engine; }
    Scene& scene() { return m_engine->scene(); }
    ScriptedInput& input() { return m_input; }

    /// `frames` frames of `realDelta` seconds each (reproducible: no clock is read).
    void Step(int frames = 1, float realDelta = 1.0f / 60.0f);
    /// Steps until the predicate holds, at most maxFrames; true if it held.
    bool StepUntil(const std::function<bool()>& predicate, int maxFrames, float realDelta = 1.0f / 60.0f);
    int framesRun() const { return m_frames; }

    /// Whether frames are drawn (rendering asked for and a GLES 3 context could be made).
    bool rendering() const;
    /// Writes the last frame as a PNG, drawing it first when it was not drawn; false (logged)
    /// without rendering.
    bool Screenshot(const std::string& path);

    /// Sets the screen size everywhere it is read (Screen, the renderer's frame size).
    static void SetScreen(int width, int height, float dpi);

private:
    Options m_options;
    std::unique_ptr<HeadlessContext> m_context;  // outlives the engine: GL objects go last
    std::unique_ptr<Engine> m_engine;
    ScriptedInput m_input;
    int m_frames = 0;
};

}  // namespace engine
