/*
 * Registers the game's auto-release component with one reflected field, the inherited delayTime,
 * which defaults to 1 second.
 */
#include "game/common/PoolInstanceAutoDestroy.h"

#include "engine/content/Reflect.h"

void PoolInstanceAutoDestroy::Reflect(engine::TypeInfo<PoolInstanceAutoDestroy>& t) {
    t.Field("delayTime", &PoolInstanceAutoDestroy::delayTime);
}

GR_REGISTER_COMPONENT(PoolInstanceAutoDestroy);
