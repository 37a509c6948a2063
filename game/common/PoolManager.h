// Game copy of the pool manager: one pool of reusable copies per template object, reached through
// PoolManager::instance. Bullets and effects are handed out and given back here.
//
//   Bullet* bullet = PoolManager::instance->GetInstance<Bullet>(weapon.bullet);
//   ...
//   PoolManager::instance->ReleaseInstance(&bullet->sceneObject());
//
// Runs its creation step before every other component of its scene (lowest execution order), so
// the instance is registered before anyone can ask for it. A second manager in the scene stays
// alive and unregistered. On destruction every free copy is destroyed (deferred); copies that are
// out are left to the scene. The table of pools is kept as it is.
#pragma once

#include <cstdint>

#include "game/common/Pool.h"
#include "game/common/SceneSingleton.h"
#include "game/common/detail/BasicPoolManager.h"

class PoolManager : public pool_detail::BasicPoolManager<SceneSingleton<PoolManager>, Pool> {
public:
    int ExecutionOrder() const override { return INT32_MIN; }

protected:
    void DestroyPools() override {
        for (auto& [prefab, pool] : poolsByPrefabs) pool.Destroy();
    }
    void DestroyFreeCopies(const std::vector<CopyRef>& copies) override {
        for (const CopyRef& copy : copies) engine::Destroy(copy.get());
    }
};
