/*
 * Connects components to the object that holds them, and behaviours to the current engine's
 * routine scheduler. Enabling goes through Lifecycle, while starting a routine needs a running
 * engine and an active object in a scene.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace engine {

Transform& Component::transform() const { return m_object->transform(); }
const std::string& Component::GetName() const { return m_object->name; }

void Behaviour::SetEnabled(bool enabled) { Lifecycle::SetEnabled(*this, enabled); }

bool Behaviour::isActiveAndEnabled() const {
    return m_enabled && WasAwoken() && sceneObject().activeInHierarchy() && sceneObject().scene();
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    Engine* e = Engine::TryGet();
    // The enabled flag is not tested, so a disabled behaviour on an active object can still start
    // routines.
    if (!e || !sceneObject().scene() || !sceneObject().activeInHierarchy() || !IsAlive()) {
        Log::Error("Routine not started: '" + GetName() + "' is not active in a running scene");
        return {};
    }
    return e->routines().Start(*this, std::move(routine));
}

void Behaviour::StopRoutine(RoutineHandle& handle) {
    if (Engine* e = Engine::TryGet()) e->routines().Stop(handle);
}

void Behaviour::StopAllRoutines() {
    if (Engine* e = Engine::TryGet()) e->routines().StopAll(*this);
}

}  // namespace engine
