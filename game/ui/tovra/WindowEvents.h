// What both window listener bases do when enabled and disabled, and the lines their handlers
// write. Internal to game/ui.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "game/ui/tovra/TovraWindow.h"

namespace Tovra::detail {

/// The window on the listener's object, subscribed to; logs the error line when there is none.
template <class L>
engine::Ref<TovraWindow> SubscribeWindowEvents(L* listener) {
    engine::Ref<TovraWindow> window = listener->sceneObject().template GetComponent<TovraWindow>();
    if (!window) {
        engine::Log::Error(listener->sceneObject().name +
                           ": TovraWindow not found! Can't register window events!");
        return window;
    }
    window->onOpenBegin.AddListener(listener, &L::OnOpenBegin);
    window->onOpenFinished.AddListener(listener, &L::OnOpenFinished);
    window->onCloseBegin.AddListener(listener, &L::OnCloseBegin);
    window->onCloseFinished.AddListener(listener, &L::OnCloseFinished);
    return window;
}

template <class L>
void UnsubscribeWindowEvents(L* listener, const engine::Ref<TovraWindow>& window) {
    TovraWindow* w = window.get();
    if (!w) return;
    w->onOpenBegin.RemoveListener(listener, &L::OnOpenBegin);
    w->onOpenFinished.RemoveListener(listener, &L::OnOpenFinished);
    w->onCloseBegin.RemoveListener(listener, &L::OnCloseBegin);
    w->onCloseFinished.RemoveListener(listener, &L::OnCloseFinished);
}

inline void LogWindowEvent(const engine::SceneObject& object, std::string_view event) {
    engine::Log::Info(object.name + ": " + std::string(event));
}

}  // namespace Tovra::detail
