// Game variant of the scene singleton: a manager component reached through its class-wide
// `instance`. `T` is always the deriving class, so each manager class has a slot of its own.
//
//   class GameManager : public SceneSingleton<GameManager> { ... };
//   GameManager::instance->LoadLevel();
//
// A second instance of the same class stays alive and runs like any other component, but is never
// reached through `instance`: the first registered object keeps the slot.
#pragma once

#include "engine/core/Component.h"
#include "game/common/SingletonSlot.h"

template <class T>
class SceneSingleton : public engine::Behaviour {
public:
    /// The registered instance of T, or empty (before the first one registers, or once it is
    /// destroyed).
    static inline SingletonSlot<T, SceneSingleton> instance;

protected:
    /// Registers this component unless a live instance already holds the slot. A derived class
    /// that overrides this calls the base step first.
    void Awake() override {
        if (!instance) instance.Set(static_cast<T*>(this));
    }
    /// Empties the slot only if this component holds it. Overrides call the base step first.
    void OnDestroy() override {
        if (instance == static_cast<T*>(this)) instance.Clear();
    }
};
