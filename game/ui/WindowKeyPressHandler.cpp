#include "game/ui/WindowKeyPressHandler.h"

GR_REGISTER_COMPONENT(WindowKeyPressHandler);

void WindowKeyPressHandler::Awake() {
    m_window = GetComponent<Tovra::TovraWindow>();
}

void WindowKeyPressHandler::Update() {
    Tovra::TovraWindow* window = m_window.get();
    if (!window || window->state() != Tovra::TovraWindowState::Opened) return;
    // By index: a handler may close the window or change the bindings; the scan still ends.
    for (size_t i = 0; i < keyEventPairs.size(); ++i)
        if (engine::Input::GetKeyDown(keyEventPairs[i].keyCode)) keyEventPairs[i].keyEvent.Invoke();
}
