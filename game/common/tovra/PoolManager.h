// Library copy of the pool manager, independent of the game copy (::PoolManager): its own
// instance, pools and table. Reached only by Tovra::PoolInstanceAutoDestroy.
//
// Differs from the game copy in three points: a second manager in the scene destroys its own
// scene object (library singleton); on destruction it empties its table of pools after
// destroying them; its destroy-all callback skips copies that are already destroyed.
#pragma once

#include <cstdint>

#include "game/common/detail/BasicPoolManager.h"
#include "game/common/tovra/Pool.h"
#include "game/common/tovra/SceneSingleton.h"

namespace Tovra {

class PoolManager : public pool_detail::BasicPoolManager<SceneSingleton<PoolManager>, Pool> {
public:
    int ExecutionOrder() const override { return INT32_MIN; }

protected:
    void DestroyPools() override {
        // Pools are held by value, so there is no empty entry to skip.
        for (auto& [prefab, pool] : poolsByPrefabs) pool.Destroy();
        poolsByPrefabs.clear();
    }
    void DestroyFreeCopies(const std::vector<CopyRef>& copies) override {
        for (const CopyRef& copy : copies)
            if (copy) engine::Destroy(copy.get());
    }
};

}  // namespace Tovra
