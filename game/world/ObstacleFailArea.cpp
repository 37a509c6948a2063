#include "game/world/ObstacleFailArea.h"

#include "engine/content/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/characters/Character.h"
#include "game/world/Obstacle.h"

GR_REGISTER_COMPONENT(ObstacleFailArea);

void ObstacleFailArea::OnTriggerEnter(engine::Collider& other) {
    Character* character = other.sceneObject().GetComponentInParent<Character>();
    if (!engine::IsAlive(character)) return;
    if (Obstacle* obstacle = GetComponentInParent<Obstacle>()) obstacle->RespawnCharacter(character);
    // Also without an obstacle: the course runs along +z, so this is what stops the racer.
    if (engine::Rigidbody* body = character->rigidbody()) {
        engine::Vec3 v = body->velocity();
        v.z = 0;
        body->SetVelocity(v);
    }
}
