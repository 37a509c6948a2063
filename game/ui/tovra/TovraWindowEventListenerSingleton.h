// A window event listener that is also a library scene singleton: `T::instance` is the first
// live instance, and a second live instance of the same T has its whole scene object destroyed
// at creation (Tovra::SceneSingleton). Subscriptions, handlers and log lines are exactly those
// of TovraWindowEventListener.
//
//   class PauseWindow : public Tovra::TovraWindowEventListenerSingleton<PauseWindow> { ... };
#pragma once

#include "engine/core/Component.h"
#include "game/common/tovra/SceneSingleton.h"
#include "game/ui/tovra/TovraWindow.h"
#include "game/ui/tovra/WindowEvents.h"

namespace Tovra {

template <class T>
class TovraWindowEventListenerSingleton : public SceneSingleton<T> {
public:
    /// The window it is attached to, or empty when none was found at the last enabling.
    TovraWindow* window() const { return m_window.get(); }

protected:
    virtual void OnOpenBegin() { detail::LogWindowEvent(this->sceneObject(), "OnOpenBegin"); }
    virtual void OnOpenFinished() { detail::LogWindowEvent(this->sceneObject(), "OnOpenFinished"); }
    virtual void OnCloseBegin() { detail::LogWindowEvent(this->sceneObject(), "OnCloseBegin"); }
    virtual void OnCloseFinished() { detail::LogWindowEvent(this->sceneObject(), "OnCloseFinished"); }
    void OnEnable() override { m_window = detail::SubscribeWindowEvents(this); }
    void OnDisable() override { detail::UnsubscribeWindowEvents(this, m_window); }

private:
    template <class L>
    friend engine::Ref<TovraWindow> detail::SubscribeWindowEvents(L*);
    template <class L>
    friend void detail::UnsubscribeWindowEvents(L*, const engine::Ref<TovraWindow>&);

    engine::Ref<TovraWindow> m_window;
};

}  // namespace Tovra
