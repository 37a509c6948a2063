/*
 * Brings up the UI module when a button is enabled and registers its settings for reflection.
 */
#include "engine/ui/Button.h"

#include "engine/content/Reflect.h"
#include "engine/ui/UiModule.h"

namespace engine {

void Button::OnEnable() {
    UiModule::Ensure();
}
void Button::OnDisable() {
    // Without this, a button disabled during a press would still count as pressed when enabled
    // again.
    m_pressed = false;
}

void Button::Reflect(TypeInfo<Button>& t) {
    t.Method("SetEnabled", &Behaviour::SetEnabled)
        .Field("interactable", &Button::interactable)
        .Field("pressedTint", &Button::pressedTint)
        .Field("onClick", &Button::onClick)
        .Method("Click", &Button::Click);
}

GR_REGISTER_COMPONENT(Button);

}  // namespace engine
