/*
 * Reflects the inherited delayTime and registers the library's auto-release component under a
 * qualified name, since the game's class is also called PoolInstanceAutoDestroy.
 */
#include "game/common/tovra/PoolInstanceAutoDestroy.h"

#include "engine/content/Reflect.h"

namespace Tovra {

void PoolInstanceAutoDestroy::Reflect(engine::TypeInfo<PoolInstanceAutoDestroy>& t) {
    t.Field("delayTime", &PoolInstanceAutoDestroy::delayTime);
}

}  // namespace Tovra

GR_REGISTER_COMPONENT_AS(Tovra::PoolInstanceAutoDestroy, "Tovra.PoolInstanceAutoDestroy");
