/*
 * Forwards a racer entering the trigger to the Obstacle above it, which decides whether to hold
 * it.
 */
#include "game/world/ObstacleStop.h"

#include "engine/content/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "game/characters/Character.h"
#include "game/world/Obstacle.h"

GR_REGISTER_COMPONENT(ObstacleStop);

void ObstacleStop::OnTriggerEnter(engine::Collider& other) {
    Character* character = other.sceneObject().GetComponentInParent<Character>();
    // Colliders with no Character above them end here.
    if (!engine::IsAlive(character)) return;
    if (Obstacle* obstacle = GetComponentInParent<Obstacle>()) obstacle->StopCharacter(character);
}
