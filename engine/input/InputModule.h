// Samples a backend once per frame (EngineModule::BeginFrame) into the states Input reads.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/InputEvent.h"

namespace engine {

class InputModule : public EngineModule {
public:
    explicit InputModule(Engine& engine);

    /// The engine's input module, created on first use; nullptr without an engine.
    static InputModule* Current();

    /// The module samples this backend from now on (it does not own it; nullptr: none).
    void SetBackend(InputBackend* backend) { m_backend = backend; }
    InputBackend* backend() const { return m_backend; }

    void BeginFrame() override;
    /// Applies one frame's events (what BeginFrame does with the backend's events).
    void Sample(const std::vector<InputEvent>& events);

    struct State {
        std::array<bool, Input::MAX_BUTTONS> down{}, held{}, up{};
        std::array<bool, KEY_COUNT> keyDown{}, keyHeld{}, keyUp{};
        Vec2 pointer{0, 0};
    };
    const State& state() const { return m_state; }
    /// This frame's events, in order (the UI reads presses and releases at their positions).
    const std::vector<InputEvent>& frameEvents() const { return m_events; }

private:
    InputBackend* m_backend = nullptr;
    State m_state;
    std::vector<InputEvent> m_events;
    std::vector<InputEvent> m_polled;
};

}  // namespace engine
