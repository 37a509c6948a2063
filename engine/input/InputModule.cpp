/*
 * Turns the backend's raw events into the per-frame state that Input reads. BeginFrame polls into
 * a reused buffer and passes it to Sample, which clears the one-frame press and release flags,
 * keeps a copy of the events and applies them in order. Held flags and the pointer position carry
 * over from frame to frame.
 */
#include "engine/input/InputModule.h"

namespace engine {

InputModule::InputModule(Engine&) {
}

InputModule* InputModule::Current() {
    Engine* e = Engine::TryGet();
    return e ? &e->GetModule<InputModule>() : nullptr;
}

void InputModule::BeginFrame() {
    m_polled.clear();  // kept for its capacity
    if (m_backend) m_backend->Poll(m_polled);
    Sample(m_polled);
}

void InputModule::Sample(const std::vector<InputEvent>& events) {
    m_state.down.fill(false);
    m_state.up.fill(false);
    m_state.keyDown.fill(false);
    m_state.keyUp.fill(false);
    m_events = events;
    for (const InputEvent& e : events) {
        const bool validButton = e.button >= 0 && e.button < Input::MAX_BUTTONS;
        const int key = static_cast<int>(e.key);
        const bool validKey = key > 0 && key < KEY_COUNT;
        switch (e.type) {
            case InputEvent::Type::PointerDown:
                m_state.pointer = e.position;
                // Only a change from not held counts, so a repeated down event gives no second
                // press. Down, up, down within one frame leaves the down, up and held flags all
                // true.
                if (validButton && !m_state.held[e.button]) {
                    m_state.down[e.button] = true;
                    m_state.held[e.button] = true;
                }
                break;
            case InputEvent::Type::PointerMove:
                m_state.pointer = e.position;
                break;
            case InputEvent::Type::PointerUp:
                m_state.pointer = e.position;
                // A release with no recorded press sets no flag, though the pointer has already
                // moved to its position.
                if (validButton && m_state.held[e.button]) {
                    m_state.up[e.button] = true;
                    m_state.held[e.button] = false;
                }
                break;
            case InputEvent::Type::KeyDown:
                if (validKey && !m_state.keyHeld[key]) {
                    m_state.keyDown[key] = true;
                    m_state.keyHeld[key] = true;
                }
                break;
            case InputEvent::Type::KeyUp:
                if (validKey && m_state.keyHeld[key]) {
                    m_state.keyUp[key] = true;
                    m_state.keyHeld[key] = false;
                }
                break;
        }
    }
}

}  // namespace engine
