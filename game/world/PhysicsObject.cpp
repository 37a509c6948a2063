/*
 * Keeps World's list of pushable props in step with the enabled state, and caches the body on
 * creation.
 */
#include "game/world/PhysicsObject.h"

#include "engine/content/Reflect.h"
#include "engine/physics/Rigidbody.h"
#include "game/world/World.h"

void PhysicsObject::Reflect(engine::TypeInfo<PhysicsObject>& t) {
    t.Field("rigidbody", &PhysicsObject::rigidbody);
}

GR_REGISTER_COMPONENT(PhysicsObject);

void PhysicsObject::Awake() {
    // Replaces any value the reflected field held.
    rigidbody = GetComponent<engine::Rigidbody>();
}

void PhysicsObject::OnEnable() {
    World::physicsObjects.Add(this);
}

void PhysicsObject::OnDisable() {
    World::physicsObjects.Remove(this);
}
