// Maps keyboard keys to authored event lists while the window on the same object is Opened
// (keys are ignored during its opening and closing transitions). Every binding whose key went
// down this frame fires, in array order, several bindings of one key included.
#pragma once

#include <vector>

#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/input/Input.h"
#include "game/ui/tovra/TovraWindow.h"

class WindowKeyPressHandler : public engine::Behaviour {
public:
    struct KeyEventPair {
        engine::KeyCode keyCode{};
        engine::EventList<> keyEvent;  // invoked when the key goes down

        static void Reflect(engine::RecordInfo<KeyEventPair>& r) {
            r.Field("keyCode", &KeyEventPair::keyCode).Field("keyEvent", &KeyEventPair::keyEvent);
        }
    };

    std::vector<KeyEventPair> keyEventPairs;

    static void Reflect(engine::TypeInfo<WindowKeyPressHandler>& t) {
        t.Field("keyEventPairs", &WindowKeyPressHandler::keyEventPairs);
    }

protected:
    /// Keeps the window on its own object for its whole life.
    void Awake() override;
    void Update() override;

private:
    engine::Ref<Tovra::TovraWindow> m_window;
};
