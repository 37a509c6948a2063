/*
 * Answers the game's input queries by looking up the engine's input module on each call and
 * reading the state it last sampled, so answers change only when the module samples again. Screen
 * size and density are separate process-wide values that need no engine.
 */
#include "engine/input/Input.h"

#include "engine/input/InputModule.h"

namespace engine {

namespace {

const InputModule::State* CurrentState() {
    Engine* e = Engine::TryGet();
    if (!e) return nullptr;
    const InputModule* m = e->FindModule<InputModule>();
    return m ? &m->state() : nullptr;
}

// The member pointer picks the down, held or up array, so one range check serves all three
// queries; button -1 or 3 reads as false instead of indexing outside the array.
bool ButtonFlag(int button, std::array<bool, Input::MAX_BUTTONS> InputModule::State::*flags) {
    const InputModule::State* s = CurrentState();
    if (!s || button < 0 || button >= Input::MAX_BUTTONS) return false;
    return (s->*flags)[button];
}

// KeyCode::None is 0, so the k <= 0 test makes it read as not pressed.
bool KeyFlag(KeyCode key, std::array<bool, KEY_COUNT> InputModule::State::*flags) {
    const InputModule::State* s = CurrentState();
    const int k = static_cast<int>(key);
    if (!s || k <= 0 || k >= KEY_COUNT) return false;
    return (s->*flags)[k];
}

int g_width = 0, g_height = 0;
float g_dpi = 0;

}  // namespace

bool Input::GetMouseButtonDown(int button) {
    return ButtonFlag(button, &InputModule::State::down);
}
bool Input::GetMouseButton(int button) {
    return ButtonFlag(button, &InputModule::State::held);
}
bool Input::GetMouseButtonUp(int button) {
    return ButtonFlag(button, &InputModule::State::up);
}

Vec2 Input::mousePosition() {
    const InputModule::State* s = CurrentState();
    return s ? s->pointer : Vec2(0, 0);
}

bool Input::GetKeyDown(KeyCode key) {
    return KeyFlag(key, &InputModule::State::keyDown);
}
bool Input::GetKey(KeyCode key) {
    return KeyFlag(key, &InputModule::State::keyHeld);
}
bool Input::GetKeyUp(KeyCode key) {
    return KeyFlag(key, &InputModule::State::keyUp);
}

bool Input::anyKeyDown() {
    const InputModule::State* s = CurrentState();
    if (!s) return false;
    // Scans the press flags, not the held ones, so a key kept down counts only in the frame its
    // press was sampled.
    for (bool b : s->down)
        if (b) return true;
    for (bool b : s->keyDown)
        if (b) return true;
    return false;
}

int Screen::width() {
    return g_width;
}
int Screen::height() {
    return g_height;
}
float Screen::dpi() {
    return g_dpi;
}
void Screen::SetSize(int width, int height) {
    g_width = width > 0 ? width : 0;
    g_height = height > 0 ? height : 0;
}
void Screen::SetDpi(float dpi) {
    // A NaN fails the comparison as well and is stored as 0, the value for unknown.
    g_dpi = dpi > 0 ? dpi : 0;
}

}  // namespace engine
