#include "game/world/World.h"

#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "game/audio/SoundManager.h"
#include "game/camera/CameraShake.h"
#include "game/characters/Character.h"
#include "game/world/EffectManager.h"
#include "game/world/ExplosionChain.h"
#include "game/world/HitListener.h"
#include "game/world/PhysicsObject.h"

namespace {
// Lifts every push a little, so props hop away instead of skidding along the ground.
const engine::Vec3 UPWARD_BIAS{0, 0.2f, 0};
}  // namespace

void World::CreateExplosion(const engine::Vec3& position, float range, float force, EffectType effectType,
                            HitListener* creator, Character* owner) {
    if (EffectManager* effects = EffectManager::instance.get()) effects->CreateSizedEffect(effectType, position, range);
    SoundManager::PlayCue(SoundCue::Explosion, position);
    CameraShake::Explosion(position, range);

    // Pushing only queues forces for the next step; nothing here can change the registry.
    for (PhysicsObject* prop : physicsObjects) {
        const engine::Vec3 propPosition = prop->transform().position();
        const float distance = engine::Distance(propPosition, position);
        if (!(distance < range)) continue;
        // A prop at the very centre has no away direction and is pushed straight up.
        const engine::Vec3 direction =
            engine::Normalize(engine::Normalize(propPosition - position) + UPWARD_BIAS);
        if (engine::Rigidbody* body = prop->rigidbody.get())
            body->AddForce(direction * ((1 - distance / range) * force), engine::ForceMode::Force);
    }

    // Racers react to how close the blast is to them, not to the blast's own range.
    for (Character* racer : characters) {
        if (!(engine::Distance(position, racer->transform().position()) < racer->jumpDistanceLimit)) continue;
        racer->Jump();
        if (owner && racer != owner) racer->EnemyShotReceived();
    }

    // Reactions enable and disable listeners and may set off further blasts; the chain walks the
    // registry as it stood when this blast went off, and keeps a long chain off the stack.
    ExplosionChain::ListenerPass(position, range, creator);
}
