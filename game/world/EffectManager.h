// Spawns the visual effects of explosions from pooled templates. The effect templates return
// their copies to the pool themselves (PoolInstanceAutoDestroy); this manager never releases.
#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "game/common/SceneSingleton.h"
#include "game/world/EffectType.h"

namespace engine {
class SceneObject;
template <class T>
class TypeInfo;
template <class R>
class RecordInfo;
}  // namespace engine

class EffectManager : public SceneSingleton<EffectManager> {
public:
    struct EffectData {
        EffectType effectType = EffectType::Explosion;
        engine::Ref<engine::SceneObject> prefab;
        static void Reflect(engine::RecordInfo<EffectData>& r);
    };

    /// Searched in order; the first entry of a type wins.
    std::vector<EffectData> effectPrefabs;

    /// A pooled copy of the type's template placed at `position` (identity rotation), or nullptr
    /// when no entry has that type.
    engine::SceneObject* CreateEffect(EffectType effectType, const engine::Vec3& position);
    engine::SceneObject* CreateEffect(EffectType effectType, const engine::Vec3& position,
                                      const engine::Quat& rotation);

    static void Reflect(engine::TypeInfo<EffectManager>& t);
};
