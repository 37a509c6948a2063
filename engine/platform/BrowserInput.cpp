/*
 * Turns browser mouse, touch, key and blur callbacks into InputEvents, queued in m_pending until
 * Poll hands them over in order of arrival. The callbacks get the BrowserInput as user data and go
 * through PointerDown, PointerMove, PointerUp and Key; the pointer calls convert CSS positions to
 * canvas pixels with the geometry last given to SetCanvasGeometry. buttonsHeld and primaryTouch
 * are the shared state that pairs presses with releases and lets a single finger act as the
 * pointer. Outside emscripten there are no callbacks, but the queue and the conversion work the
 * same for direct calls.
 */
#include "engine/platform/BrowserInput.h"

#include <cstring>

#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#endif

namespace engine {

// Letters, digits and function keys are computed by offset, so KeyCode must keep A to Z, Alpha0 to
// Alpha9 and F1 to F12 contiguous: "KeyC" gives A + 2. A null or unmatched code gives None.
KeyCode KeyFromDomCode(const char* code) {
    if (!code) return KeyCode::None;
    const size_t n = std::strlen(code);
    if (n == 4 && std::strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z')
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + code[3] - 'A');
    if (n == 6 && std::strncmp(code, "Digit", 5) == 0 && code[5] >= '0' && code[5] <= '9')
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + code[5] - '0');
    if (n >= 2 && n <= 3 && code[0] == 'F') {
        const int f = n == 2 ? code[1] - '0' : (code[1] - '0') * 10 + (code[2] - '0');
        // "F12" reads as 1 * 10 + 2 and gives F1 + 11. The test on code[1] rejects a leading zero
        // such as "F05"; "F13" falls through to the table and ends as None.
        if (f >= 1 && f <= 12 && code[1] != '0')
            return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + f - 1);
    }
    struct Named {
        const char* code;
        KeyCode key;
    };
    static const Named NAMED[] = {
        {"Space", KeyCode::Space},
        {"Escape", KeyCode::Escape},
        {"Enter", KeyCode::Return},
        {"NumpadEnter", KeyCode::Return},
        {"Backspace", KeyCode::Backspace},
        {"Tab", KeyCode::Tab},
        {"Delete", KeyCode::Delete},
        {"ArrowLeft", KeyCode::LeftArrow},
        {"ArrowRight", KeyCode::RightArrow},
        {"ArrowUp", KeyCode::UpArrow},
        {"ArrowDown", KeyCode::DownArrow},
        {"ShiftLeft", KeyCode::LeftShift},
        {"ShiftRight", KeyCode::RightShift},
        {"ControlLeft", KeyCode::LeftControl},
        {"ControlRight", KeyCode::RightControl},
        {"AltLeft", KeyCode::LeftAlt},
        {"AltRight", KeyCode::RightAlt},
        {"Minus", KeyCode::Minus},
        {"Equal", KeyCode::Equals},
        {"Comma", KeyCode::Comma},
        {"Period", KeyCode::Period},
        {"Slash", KeyCode::Slash},
    };
    for (const Named& k : NAMED)
        if (std::strcmp(code, k.code) == 0) return k.key;
    return KeyCode::None;
}

// A zero or negative size becomes 1, so ToPixels never divides by zero.
void BrowserInput::SetCanvasGeometry(double cssWidth, double cssHeight, int pixelWidth, int pixelHeight) {
    m_cssWidth = cssWidth > 0 ? cssWidth : 1;
    m_cssHeight = cssHeight > 0 ? cssHeight : 1;
    m_pixelWidth = pixelWidth > 0 ? pixelWidth : 1;
    m_pixelHeight = pixelHeight > 0 ? pixelHeight : 1;
}

// Scales each axis by itself and flips y, as CSS counts down from the top. With a 400 x 800 CSS
// box and an 800 x 1600 buffer, (100, 200) becomes (200, 1200). Positions outside the box are not
// clamped.
Vec2 BrowserInput::ToPixels(double x, double y) const {
    return {static_cast<float>(x * m_pixelWidth / m_cssWidth),
            static_cast<float>((m_cssHeight - y) * m_pixelHeight / m_cssHeight)};
}

// The Move goes first so the pointer is already in place when the Down is handled. A button
// outside 0..2 or already held is dropped whole, without even the Move.
void BrowserInput::PointerDown(double x, double y, int button) {
    if (button < 0 || button > 2 || buttonsHeld[button]) return;
    buttonsHeld[button] = true;
    m_last = ToPixels(x, y);
    m_pending.push_back(InputEvent::Move(m_last));
    m_pending.push_back(InputEvent::Down(m_last, button));
}

void BrowserInput::PointerMove(double x, double y) {
    m_last = ToPixels(x, y);
    m_pending.push_back(InputEvent::Move(m_last));
}

void BrowserInput::PointerUp(double x, double y, int button) {
    // Releases are heard on the whole window, so one may belong to a press that never reached the
    // canvas; the buttonsHeld test drops it.
    if (button < 0 || button > 2 || !buttonsHeld[button]) return;
    buttonsHeld[button] = false;
    m_last = ToPixels(x, y);
    m_pending.push_back(InputEvent::Move(m_last));
    m_pending.push_back(InputEvent::Up(m_last, button));
}

// A loss of focus brings no position, so the releases happen at m_last. Clearing primaryTouch lets
// the next touch take the pointer, and a late end of the old finger no longer matches.
void BrowserInput::ReleaseAll() {
    for (int b = 0; b < 3; ++b) {
        if (!buttonsHeld[b]) continue;
        buttonsHeld[b] = false;
        m_pending.push_back(InputEvent::Up(m_last, b));
    }
    primaryTouch = -1;
}

void BrowserInput::Poll(std::vector<InputEvent>& out) {
    out.insert(out.end(), m_pending.begin(), m_pending.end());
    m_pending.clear();
}

#ifdef __EMSCRIPTEN__

namespace {

BrowserInput* Owner(void* data) {
    return static_cast<BrowserInput*>(data);
}

// The DOM numbers buttons left 0, middle 1, right 2; the engine as the desktop: left, right, middle.
int EngineButton(unsigned short domButton) {
    switch (domButton) {
        case 0:
            return 0;
        case 1:
            return 2;
        case 2:
            return 1;
        default:
            // Outside 0..2, so PointerDown and PointerUp ignore any further buttons.
            return -1;
    }
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* data) {
    BrowserInput* in = Owner(data);
    const double x = e->targetX, y = e->targetY;
    switch (type) {
        case EMSCRIPTEN_EVENT_MOUSEDOWN:
            in->PointerDown(x, y, EngineButton(e->button));
            return EM_TRUE;
        case EMSCRIPTEN_EVENT_MOUSEUP:
            in->PointerUp(x, y, EngineButton(e->button));
            return EM_FALSE;
        case EMSCRIPTEN_EVENT_MOUSEMOVE:
            // While a touch drives the pointer, the mouse does not.
            if (in->primaryTouch < 0) in->PointerMove(x, y);
            return EM_FALSE;
        default:
            return EM_FALSE;
    }
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* data) {
    BrowserInput* in = Owner(data);
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        // The list also carries fingers that did not change in this event; without this test a
        // resting finger would be handled again.
        if (!t.isChanged) continue;
        const double x = t.targetX, y = t.targetY;
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            // A finger is refused while another one, or the held left mouse button, has the
            // pointer; otherwise two sources would share button 0.
            if (in->primaryTouch >= 0 || in->buttonsHeld[0]) continue;
            in->primaryTouch = t.identifier;
            in->PointerDown(x, y, 0);
        } else if (t.identifier == in->primaryTouch) {
            if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
                in->PointerMove(x, y);
            } else {
                // Reached for touchend and touchcancel alike: a cancelled touch must release the
                // button too.
                in->PointerUp(x, y, 0);
                in->primaryTouch = -1;
            }
        }
    }
    return EM_TRUE;  // no scrolling, no zoom, no emulated mouse events
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* data) {
    const KeyCode key = KeyFromDomCode(e->code);
    if (key == KeyCode::None) return EM_FALSE;
    // Auto-repeat is kept from the page but not queued, so a held key gives one press.
    if (type == EMSCRIPTEN_EVENT_KEYDOWN && e->repeat) return EM_TRUE;
    Owner(data)->Key(key, type == EMSCRIPTEN_EVENT_KEYDOWN);
    // Function keys keep their browser meaning (reload, developer tools); the others are the game's.
    return key >= KeyCode::F1 && key <= KeyCode::F12 ? EM_FALSE : EM_TRUE;
}

EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void* data) {
    Owner(data)->ReleaseAll();
    return EM_FALSE;
}

}  // namespace

// Each callback keeps a raw this, so the object must stay alive until the destructor removes them.
BrowserInput::BrowserInput(std::string canvasSelector) : m_selector(std::move(canvasSelector)) {
    const char* c = m_selector.c_str();
    emscripten_set_mousedown_callback(c, this, EM_TRUE, OnMouse);
    emscripten_set_mousemove_callback(c, this, EM_TRUE, OnMouse);
    // Released outside the canvas still ends the drag; targetX/Y stay relative to the canvas.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnMouse);
    emscripten_set_touchstart_callback(c, this, EM_TRUE, OnTouch);
    emscripten_set_touchmove_callback(c, this, EM_TRUE, OnTouch);
    emscripten_set_touchend_callback(c, this, EM_TRUE, OnTouch);
    emscripten_set_touchcancel_callback(c, this, EM_TRUE, OnTouch);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnKey);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnBlur);
}

// A null callback unregisters the old one, on the same targets the constructor used; one left
// behind would run with a dangling pointer.
BrowserInput::~BrowserInput() {
    const char* c = m_selector.c_str();
    emscripten_set_mousedown_callback(c, nullptr, EM_TRUE, nullptr);
    emscripten_set_mousemove_callback(c, nullptr, EM_TRUE, nullptr);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchstart_callback(c, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchmove_callback(c, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchend_callback(c, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchcancel_callback(c, nullptr, EM_TRUE, nullptr);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
}

#else

BrowserInput::BrowserInput(std::string canvasSelector) : m_selector(std::move(canvasSelector)) {
}
BrowserInput::~BrowserInput() = default;

#endif

}  // namespace engine
