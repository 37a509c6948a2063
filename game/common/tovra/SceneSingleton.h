// Library variant of the scene singleton. Same shape as the game variant (::SceneSingleton<T>),
// but a second instance of the same class is not tolerated: the newcomer's whole scene object is
// destroyed (deferred, through the engine's ordinary destruction) and the slot is left as it was.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "game/common/SingletonSlot.h"

namespace Tovra {

template <class T>
class SceneSingleton : public engine::Behaviour {
public:
    /// The registered instance of T, or empty.
    static inline SingletonSlot<T, SceneSingleton> instance;

protected:
    /// Registers this component, or, if a live instance holds the slot, destroys this
    /// component's scene object. Overrides call the base step first.
    void Awake() override {
        if (instance) {
            engine::Destroy(&sceneObject());
            return;
        }
        instance.Set(static_cast<T*>(this));
    }
    /// Empties the slot only if this component holds it, so a rejected newcomer leaves the
    /// registered instance in place. Overrides call the base step first.
    void OnDestroy() override {
        if (instance == static_cast<T*>(this)) instance.Clear();
    }
};

}  // namespace Tovra
