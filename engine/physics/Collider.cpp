/*
 * Joins a collider to the physics world when it is enabled and takes it out when disabled.
 */
#include "engine/physics/Collider.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

Rigidbody* Collider::attachedRigidbody() const {
    // While in the world, the recorded body answers; otherwise the hierarchy is searched.
    return m_id ? m_body.get() : GetComponentInParent<Rigidbody>();
}

void Collider::NoteSettingsChanged() { transform().NoteChanged(); }

void Collider::OnEnable() {
    if (PhysicsModule* m = PhysicsModule::Current()) m->Join(*this);
}

void Collider::OnDisable() {
    if (PhysicsModule* m = PhysicsModule::Existing()) m->Leave(*this);
}

}  // namespace engine
