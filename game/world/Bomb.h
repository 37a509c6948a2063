// An explosive prop that goes off once. Explode is reached from authored event lists (typically
// the onHit of the bomb's own HitListener). Its explosion has no owner, so it stuns no one; the
// listener on the bomb's own object is its creator and is never hit by it.
#pragma once

#include "engine/core/Component.h"
#include "game/world/EffectType.h"

namespace engine {
template <class T>
class TypeInfo;
}

class Bomb : public engine::Behaviour {
public:
    unsigned FrameMessages() const override { return 0; }
    EffectType effectType = EffectType::Explosion;
    float range = 0;
    float force = 0;
    bool exploded = false;

    void Explode();

    static void Reflect(engine::TypeInfo<Bomb>& t);
};
