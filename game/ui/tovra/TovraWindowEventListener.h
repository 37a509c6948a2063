// Base for components that react to the four state events of the window on their own object.
// While enabled, its four handlers are subscribed to the window's event lists (the window is
// looked up anew at every enabling); a subclass overrides the handlers it needs, and the
// override is what the window calls. The handlers as delivered write one log line each.
// Begin and finished events need not come in pairs: a turned-around transition fires neither
// the finished event of its own direction nor any event of the other.
#pragma once

#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "game/ui/tovra/TovraWindow.h"
#include "game/ui/tovra/WindowEvents.h"

namespace Tovra {

class TovraWindowEventListener : public engine::Behaviour {
public:
    /// The window it is attached to, or empty when none was found at the last enabling.
    TovraWindow* window() const { return m_window.get(); }

    static void Reflect(engine::TypeInfo<TovraWindowEventListener>&) {}

protected:
    virtual void OnOpenBegin();
    virtual void OnOpenFinished();
    virtual void OnCloseBegin();
    virtual void OnCloseFinished();
    /// Looks the window up and subscribes; logs an error when there is none.
    void OnEnable() override;
    /// Removes the subscriptions made at enabling.
    void OnDisable() override;

private:
    template <class L>
    friend engine::Ref<TovraWindow> detail::SubscribeWindowEvents(L*);
    template <class L>
    friend void detail::UnsubscribeWindowEvents(L*, const engine::Ref<TovraWindow>&);

    engine::Ref<TovraWindow> m_window;
};

}  // namespace Tovra
