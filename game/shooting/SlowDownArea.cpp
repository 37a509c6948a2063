/*
 * Lowers a racer's forward speed by rewriting only the z component of its body's velocity, so
 * sideways and vertical motion pass through unchanged.
 */
#include "game/shooting/SlowDownArea.h"

#include "engine/content/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/characters/Character.h"

void SlowDownArea::Reflect(engine::TypeInfo<SlowDownArea>& t) {
    t.Field("maxVelocity", &SlowDownArea::maxVelocity).Field("maxChange", &SlowDownArea::maxChange);
}

GR_REGISTER_COMPONENT(SlowDownArea);

void SlowDownArea::OnTriggerStay(engine::Collider& other) {
    const Character* c = other.sceneObject().GetComponent<Character>();
    engine::Rigidbody* body = c ? c->rigidbody() : nullptr;
    if (!body) return;
    engine::Vec3 v = body->velocity();
    // With maxVelocity 2, maxChange 1 and a 0.02 s step, a speed of 5 becomes 4.98. Colliders
    // without a Character have already returned above.
    if (!(v.z > maxVelocity)) return;
    // The physics step is the game time a stay covers (it shrinks in slow motion).
    v.z = engine::MoveTowards(v.z, maxVelocity, maxChange * engine::Time::fixedDeltaTime());
    body->SetVelocity(v);
}
