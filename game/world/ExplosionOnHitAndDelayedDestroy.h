// A prop that blows up when hit and disappears a little later. OnHit (reached from authored
// event lists) restarts the routine: a big effect at once (range 0: it pushes and hits nothing,
// but racers within their jump distance jump), then the object is deactivated after
// destroyDelayTime seconds of game time.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "game/world/EffectType.h"

namespace engine {
template <class T>
class TypeInfo;
}

class ExplosionOnHitAndDelayedDestroy : public engine::Behaviour {
public:
    unsigned FrameMessages() const override { return 0; }
    /// Authored but not consulted: the routine always raises a big explosion.
    EffectType effectType = EffectType::Explosion;
    float destroyDelayTime = 0.5f;

    void OnHit();

    static void Reflect(engine::TypeInfo<ExplosionOnHitAndDelayedDestroy>& t);

private:
    engine::Routine DestroyRoutine();
    engine::RoutineHandle m_destroyRoutine;
};
