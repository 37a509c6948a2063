#include "game/world/ExplosionOnHitAndDelayedDestroy.h"

#include "engine/content/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/world/World.h"

void ExplosionOnHitAndDelayedDestroy::Reflect(engine::TypeInfo<ExplosionOnHitAndDelayedDestroy>& t) {
    t.Field("effectType", &ExplosionOnHitAndDelayedDestroy::effectType)
        .Field("destroyDelayTime", &ExplosionOnHitAndDelayedDestroy::destroyDelayTime)
        .Method("OnHit", &ExplosionOnHitAndDelayedDestroy::OnHit);
}

GR_REGISTER_COMPONENT(ExplosionOnHitAndDelayedDestroy);

void ExplosionOnHitAndDelayedDestroy::OnHit() {
    // A new hit restarts the countdown from now.
    StopRoutine(m_destroyRoutine);
    m_destroyRoutine = StartRoutine(DestroyRoutine());
}

engine::Routine ExplosionOnHitAndDelayedDestroy::DestroyRoutine() {
    // Range 0 reaches no prop and no listener: only the effect, and racers close enough jump.
    World::CreateExplosion(transform().position(), 0, 0, EffectType::BigExplosion, nullptr, nullptr);
    if (destroyDelayTime > 0) co_await engine::WaitSeconds{destroyDelayTime};
    sceneObject().SetActive(false);
}
