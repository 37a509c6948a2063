/*
 * Runs the engine without a window, a chosen number of frames at a given time step. The
 * constructor sets up the optional drawing context, the engine, the screen size and the modules;
 * Step and StepUntil then advance frames, with m_input as the input source. Without a context
 * frames still run, but Screenshot fails.
 */
#include "engine/platform/HeadlessRunner.h"

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/InputModule.h"
#include "engine/render/Graphics.h"
#include "engine/render/HeadlessContext.h"
#include "engine/render/RenderModule.h"
#include "engine/ui/UiModule.h"

namespace engine {

HeadlessRunner::HeadlessRunner() : HeadlessRunner(Options{}) {
}

HeadlessRunner::HeadlessRunner(const Options& options) : m_options(options) {
    if (options.render) {
        m_context = std::make_unique<HeadlessContext>();
        if (!m_context->Init(options.width, options.height)) {
            Log::Warning("Headless rendering is not available; frames run without drawing");
            m_context.reset();
        }
    }
    m_engine = std::make_unique<Engine>();
    SetScreen(options.width, options.height, options.dpi);
    // Modules in frame order: input is sampled before the UI routes the pointer.
    m_engine->GetModule<InputModule>().SetBackend(&m_input);
    m_engine->GetModule<RenderModule>().SetDrawEveryFrame(options.drawEveryFrame);
    m_engine->GetModule<UiModule>();
}

// The engine is destroyed while the context still exists, so nothing it owns outlives the context.
HeadlessRunner::~HeadlessRunner() {
    m_engine.reset();
    if (m_context) m_context->Shutdown();
}

void HeadlessRunner::SetScreen(int width, int height, float dpi) {
    Screen::SetSize(width, height);
    Screen::SetDpi(dpi);
    Graphics::SetScreenSize(width, height);
}

void HeadlessRunner::Step(int frames, float realDelta) {
    for (int i = 0; i < frames; ++i) {
        m_engine->Frame(realDelta);
        ++m_frames;
    }
}

// The predicate is tested before each frame and once more after the last, so a condition that
// already holds runs no frame and one met by the final frame still counts.
bool HeadlessRunner::StepUntil(const std::function<bool()>& predicate, int maxFrames, float realDelta) {
    for (int i = 0; i < maxFrames; ++i) {
        if (predicate()) return true;
        Step(1, realDelta);
    }
    return predicate();
}

bool HeadlessRunner::rendering() const {
    return m_context && m_context->IsValid();
}

bool HeadlessRunner::Screenshot(const std::string& path) {
    if (!rendering()) {
        Log::Error("Screenshot " + path + " not written: no rendering in this run");
        return false;
    }
    // The frame is drawn on request here, because with drawEveryFrame off the steps before it need
    // not have drawn anything.
    if (!m_engine->GetModule<RenderModule>().DrawLastFrame()) {
        Log::Error("Screenshot " + path + " not written: nothing could be drawn");
        return false;
    }
    if (!m_context->SavePng(path)) {
        Log::Error("Screenshot " + path + " could not be written");
        return false;
    }
    return true;
}

}  // namespace engine
