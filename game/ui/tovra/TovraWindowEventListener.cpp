/*
 * Ties the handlers to a window while the component is enabled: enabling stores the window the
 * helper returns, disabling passes it back for removal.
 */
#include "game/ui/tovra/TovraWindowEventListener.h"

#include "game/ui/tovra/WindowEvents.h"

GR_REGISTER_COMPONENT_AS(Tovra::TovraWindowEventListener, "TovraWindowEventListener");

namespace Tovra {

void TovraWindowEventListener::OnEnable() {
    m_window = detail::SubscribeWindowEvents(this);
}

void TovraWindowEventListener::OnDisable() {
    // The stored window is used, not a new lookup, so removal reaches the lists that were
    // subscribed to.
    detail::UnsubscribeWindowEvents(this, m_window);
}

void TovraWindowEventListener::OnOpenBegin() {
    detail::LogWindowEvent(sceneObject(), "OnOpenBegin");
}
void TovraWindowEventListener::OnOpenFinished() {
    detail::LogWindowEvent(sceneObject(), "OnOpenFinished");
}
void TovraWindowEventListener::OnCloseBegin() {
    detail::LogWindowEvent(sceneObject(), "OnCloseBegin");
}
void TovraWindowEventListener::OnCloseFinished() {
    detail::LogWindowEvent(sceneObject(), "OnCloseFinished");
}

}  // namespace Tovra
