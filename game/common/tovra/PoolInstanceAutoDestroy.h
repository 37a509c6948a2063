// Library copy of the auto-release component: returns its object to Tovra::PoolManager.
#pragma once

#include "game/common/detail/BasicPoolInstanceAutoDestroy.h"
#include "game/common/tovra/PoolManager.h"

namespace engine {
template <class T>
class TypeInfo;
}

namespace Tovra {

class PoolInstanceAutoDestroy : public pool_detail::BasicPoolInstanceAutoDestroy<PoolManager> {
public:
    static void Reflect(engine::TypeInfo<PoolInstanceAutoDestroy>& t);
};

}  // namespace Tovra
