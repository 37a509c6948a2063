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
// would turn that whole distance into aim.
void InputManager::OnEnable() {
    ResetMouseMovement();
    m_pressSeen = false;
    m_enabledFrame = engine::Time::frameCount();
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
    // The press frame reports no travel: where the finger lands is not a drag.
    if (pressed) ResetMouseMovement();
    UpdateMouseMovement();
    // A press read in the frame that switched the input on belongs to the control that did it
    // (a quick tap on START): it begins no aim and its release fires nothing.
    const bool aimPress = pressed && engine::Time::frameCount() != m_enabledFrame;
    if (aimPress) m_pressSeen = true;

    Character* character = controlledCharacter.get();
    if (!character) return;
    if (aimPress) character->BeginAim();
    // Only the release of a press made while the input was on fires: the tap on the start
    // control switches the input on and its release would otherwise fire a shot.
    if (Input::GetMouseButtonUp(POINTER) && m_pressSeen) {
        m_pressSeen = false;
        character->Shot();
    }
    if (Input::GetMouseButton(POINTER)) {
        // Real frame time: slow motion must not make the aim sluggish while the player aims.
        character->aimInput += m_mouseMovement * engine::Time::unscaledDeltaTime() * inputSensitivy;
        character->Aim();
    }
}
