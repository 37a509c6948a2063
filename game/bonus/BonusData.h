// One kind of bonus segment, as a designer lists it on the bonus circle: the number a segment
// shows and the material it is drawn with.
#pragma once

#include <cstdint>

#include "engine/render/Material.h"

namespace engine {
template <class R>
class RecordInfo;
}

struct BonusData {
    int32_t bonus = 0;
    engine::MaterialPtr material;

    /// Authored as {"bonus": 10, "material": {"asset": "materials/..."}}.
    static void Reflect(engine::RecordInfo<BonusData>& r);
};
