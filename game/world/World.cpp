#include "game/world/World.h"

#include <algorithm>

#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "game/audio/SoundManager.h"
#include "game/camera/CameraShake.h"
#include "game/characters/Character.h"
#include "game/world/EffectManager.h"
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

    // Reactions enable and disable listeners (and so edit the registry) and may set off nested
    // explosions that walk it again, so every explosion walks its own copy. Handles rather than
    // pointers, because a reaction may destroy a listener that is still ahead in the copy.
    // The copies are kept, one per nesting depth, so they keep their capacity between blasts.
    // The first blast also makes room for a chain of bombs a few deep, so the first chain of a
    // race does not grow them.
    static std::vector<std::vector<engine::Ref<HitListener>>> copies;
    static size_t depth = 0;
    constexpr size_t CHAIN_DEPTH = 4;
    if (copies.empty()) copies.reserve(2 * CHAIN_DEPTH);
    if (copies.size() <= depth) copies.resize(std::max(depth + 1, CHAIN_DEPTH));
    for (size_t d = depth; d < CHAIN_DEPTH; ++d)
        if (copies[d].capacity() < hitListeners.size()) copies[d].reserve(2 * hitListeners.size());
    std::vector<engine::Ref<HitListener>> listeners = std::move(copies[depth]);
    listeners.assign(hitListeners.begin(), hitListeners.end());
    ++depth;
    for (const engine::Ref<HitListener>& listener : listeners)
        if (HitListener* l = listener.get()) l->ReceiveNonBulletHit(position, range, creator);
    --depth;
    listeners.clear();
    copies[depth] = std::move(listeners);
}
