// Turns the player's drag into aim. Pressing the primary pointer begins aiming, dragging moves
// the controlled racer's aim by the pointer's travel in inches (the screen's DPI) times the
// sensitivity and the real frame time, releasing fires. The race manager hands it the racer and
// switches it on and off; while disabled it reads nothing. Only a press it read while on is
// the player's: the press of the control that switched it on (START, NEXT LEVEL, however quick
// the click) and a press already held then neither aim nor fire, and switching it off mid-drag
// ends that aim without a shot. A slider and a label can tune the sensitivity at run time.
#pragma once

#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "game/common/SceneSingleton.h"

namespace engine {
class Slider;
class TextLabel;
template <class T>
class TypeInfo;
}  // namespace engine
class Character;

class InputManager : public SceneSingleton<InputManager> {
public:
    /// Pixels per inch when the screen reports none (or 10 or less).
    static constexpr float DEFAULT_DPI = 359.123f;

private:
    engine::Vec2 m_lastMousePosition{0, 0};
    /// Pointer travel since the previous reading, inches.
    engine::Vec2 m_mouseMovement{0, 0};
    /// The pointer is held by a press this manager read while on: it aims, and its release fires.
    bool m_pressSeen = false;
    /// The pointer went down in the input samples current when the manager was switched on: that
    /// press belongs to whatever switched it on. Dropped at the next Update.
    bool m_pressBeforeEnable = false;

public:
    engine::Ref<Character> controlledCharacter;
    /// Aim units per inch per second of real frame time.
    float inputSensitivy = 1;
    float dpi = DEFAULT_DPI;
    engine::Ref<engine::Slider> sensitivySlider;
    engine::Ref<engine::TextLabel> sensitivyText;
    /// The slider drives inputSensitivy every frame.
    bool sensitivyAdjustEnabled = false;

    static void Reflect(engine::TypeInfo<InputManager>& t);

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void ResetMouseMovement();
    void UpdateMouseMovement();
};
