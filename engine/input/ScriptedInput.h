// Input fed by a script: tests and the bot queue exact events for coming frames. Events queued
// with delay 0 are sampled at the next frame's start; delay n, n frames later.
#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "engine/input/InputEvent.h"

namespace engine {

class ScriptedInput : public InputBackend {
public:
    void Queue(const InputEvent& e, int delayFrames = 0);

    void Press(Vec2 pixel, int delayFrames = 0, int button = 0) {
        Queue(InputEvent::Down(pixel, button), delayFrames);
    }
    void Move(Vec2 pixel, int delayFrames = 0) { Queue(InputEvent::Move(pixel), delayFrames); }
    void Release(Vec2 pixel, int delayFrames = 0, int button = 0) {
        Queue(InputEvent::Up(pixel, button), delayFrames);
    }
    void KeyDown(KeyCode k, int delayFrames = 0) { Queue(InputEvent::KeyPress(k), delayFrames); }
    void KeyUp(KeyCode k, int delayFrames = 0) { Queue(InputEvent::KeyRelease(k), delayFrames); }
    /// Press at `pixel` now and release at the same place `holdFrames` frames later.
    void Tap(Vec2 pixel, int holdFrames = 1, int delayFrames = 0);

    /// Events still waiting for a coming frame.
    bool HasPending() const;
    void Clear() { m_frames.clear(); }

    void Poll(std::vector<InputEvent>& out) override;

    /// Called with the events of each frame that has any, as they are sampled (a recorder of
    /// the input a run got listens here). Empty: nobody listens.
    using SampledListener = std::function<void(const std::vector<InputEvent>&)>;
    void SetSampledListener(SampledListener listener) { m_sampled = std::move(listener); }

private:
    std::deque<std::vector<InputEvent>> m_frames;  // [0] is the next frame
    SampledListener m_sampled;
};

}  // namespace engine
