// Game copy of the auto-release component: placed on a template object (effects) whose copies
// must go back to ::PoolManager by themselves `delayTime` seconds of game time after each time
// they are handed out.
#pragma once

#include "game/common/PoolManager.h"
#include "game/common/detail/BasicPoolInstanceAutoDestroy.h"

namespace engine {
template <class T>
class TypeInfo;
}

class PoolInstanceAutoDestroy : public pool_detail::BasicPoolInstanceAutoDestroy<PoolManager> {
public:
    static void Reflect(engine::TypeInfo<PoolInstanceAutoDestroy>& t);
};
