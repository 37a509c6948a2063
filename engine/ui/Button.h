// A pressable control. onClick fires on the release of a press that started on the button,
// when the release is over the button too, and the button can take the pointer at both moments
// (its canvas shown, every enclosing group blocking and interactable, itself interactable).
// The button's own rectangle is hit even without a graphic. While pressed, the Image on the same
// object is drawn tinted by pressedTint.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/math/Math.h"

namespace engine {

template <class T>
class TypeInfo;

class Button : public Behaviour {
public:
    bool interactable = true;
    Color pressedTint{0.78f, 0.78f, 0.78f, 1};
    EventList<> onClick;

    /// Fires onClick as a click would (authored calls, then listeners).
    void Click() { onClick.Invoke(); }
    bool isPressed() const { return m_pressed; }
    /// Runs after onClick of every click made with the pointer (not of Click() from code); the
    /// game's click sound hooks in here. Null: nothing.
    static inline void (*pointerClickHook)() = nullptr;

    static void Reflect(TypeInfo<Button>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class UiModule;
    bool m_pressed = false;
};

}  // namespace engine
