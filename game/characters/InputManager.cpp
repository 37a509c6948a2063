#include "game/characters/InputManager.h"

#include <cmath>
#include <cstdlib>
#include <locale>
#include <string>

#include "engine/content/Reflect.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextLabel.h"
#include "game/characters/Character.h"

void InputManager::Reflect(engine::TypeInfo<InputManager>& t) {
    t.Field("controlledCharacter", &InputManager::controlledCharacter)
        .Field("inputSensitivy", &InputManager::inputSensitivy)
        .Field("dpi", &InputManager::dpi)
        .Field("sensitivySlider", &InputManager::sensitivySlider)
        .Field("sensitivyText", &InputManager::sensitivyText)
        .Field("sensitivyAdjustEnabled", &InputManager::sensitivyAdjustEnabled);
}

GR_REGISTER_COMPONENT(InputManager);

namespace {
constexpr int POINTER = 0;
// Screens that report a tiny DPI are reporting nonsense; the default is closer to a real phone.
constexpr float MIN_TRUSTED_DPI = 10;

// Two decimals with the decimal separator of the program's locale, no digit grouping: what a
// tester expects to read next to the slider.
std::string TwoDecimals(float value) {
    const long long hundredths = std::llround(static_cast<double>(value) * 100.0);
    const long long whole = std::llabs(hundredths) / 100;
    const long long fraction = std::llabs(hundredths) % 100;
    std::string text = hundredths < 0 ? "-" : "";
    text += std::to_string(whole);
    text += std::use_facet<std::numpunct<char>>(std::locale()).decimal_point();
    if (fraction < 10) text += '0';
    text += std::to_string(fraction);
    return text;
}
}  // namespace

void InputManager::Awake() {
    SceneSingleton<InputManager>::Awake();
    const float screenDpi = engine::Screen::dpi();
    if (screenDpi > MIN_TRUSTED_DPI) dpi = screenDpi;
}

void InputManager::Start() {
    if (engine::Slider* slider = sensitivySlider.get()) slider->SetValue(inputSensitivy);
}

// The pointer may have moved anywhere while the manager was off; without this the first reading
// would turn that whole distance into aim. A press already under way is not the player's aim:
// the control that switched the input on (START, NEXT LEVEL) was pressed with it, and the input
// is switched on from that control's click, before this frame's Update (a quick click puts press
// and release in one frame), so the frame counter cannot tell it apart.
void InputManager::OnEnable() {
    ResetMouseMovement();
    m_pressSeen = false;
    m_pressBeforeEnable = engine::Input::GetMouseButtonDown(POINTER);
}

// Switched off mid-drag (the race was decided meanwhile): that aim can no longer fire, so
// it ends here rather than leaving its preview and slow motion behind.
void InputManager::OnDisable() {
    if (m_pressSeen)
        if (Character* character = controlledCharacter.get()) character->CancelAim();
    m_pressSeen = false;
}

void InputManager::ResetMouseMovement() {
    m_lastMousePosition = engine::Input::mousePosition();
}

void InputManager::UpdateMouseMovement() {
    const engine::Vec2 position = engine::Input::mousePosition();
    m_mouseMovement = (position - m_lastMousePosition) / dpi;
    m_lastMousePosition = position;
}

void InputManager::Update() {
    using engine::Input;
    if (sensitivyAdjustEnabled) {
        if (engine::Slider* slider = sensitivySlider.get()) inputSensitivy = slider->value;
        if (engine::TextLabel* label = sensitivyText.get()) label->text = TwoDecimals(inputSensitivy);
    }

    const bool pressed = Input::GetMouseButtonDown(POINTER);
    const bool held = Input::GetMouseButton(POINTER);
    const bool released = Input::GetMouseButtonUp(POINTER);
    // The press frame reports no travel: where the finger lands is not a drag.
    if (pressed) ResetMouseMovement();
    UpdateMouseMovement();
    // Only a press read here while on is the player's: one that came with the input being
    // switched on, or was already held then, neither aims nor fires.
    const bool aimPress = pressed && !m_pressBeforeEnable;
    m_pressBeforeEnable = false;
    // A release belongs to the press seen before this frame or, in a tap within one frame, to
    // this frame's. Still held after a press this frame: that press is the one held.
    const bool fire = released && (m_pressSeen || aimPress);
    // Released and pressed again within the frame: the earlier press fires before the new one aims.
    const bool releaseFirst = fire && m_pressSeen && pressed && held;
    m_pressSeen = held && (pressed ? aimPress : m_pressSeen);

    Character* character = controlledCharacter.get();
    if (!character) return;
    if (releaseFirst) character->Shot();
    if (aimPress) character->BeginAim();
    if (fire && !releaseFirst) character->Shot();
    // A press that was not seen draws no preview: no release of it would clear the dots again.
    if (m_pressSeen) {
        // Real frame time: slow motion must not make the aim sluggish while the player aims.
        character->aimInput += m_mouseMovement * engine::Time::unscaledDeltaTime() * inputSensitivy;
        character->Aim();
    }
}
