/*
 * Reflects both bounds by name, without checking that min is below max.
 */
#include "game/common/tovra/Limit.h"

#include "engine/content/Reflect.h"

namespace Tovra {

void Limit::Reflect(engine::RecordInfo<Limit>& r) {
    r.Field("min", &Limit::min).Field("max", &Limit::max);
}

}  // namespace Tovra
