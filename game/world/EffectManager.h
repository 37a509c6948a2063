// Spawns the visual effects of explosions (and coin pickups) from pooled templates. The effect
// templates return their copies to the pool themselves (PoolInstanceAutoDestroy); this manager
// never releases. An entry with a `radius` is sized to the explosion that raises it.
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
        /// How far the template's burst reaches at scale 1, in world units. When above 0, a copy
        /// raised for an explosion of range r gets the uniform scale r / radius, so the burst
        /// covers the blast; 0 (or a range of 0) leaves copies at the template's own scale.
        float radius = 0;
        /// Copies made and parked in the pool when the scene starts, so the first effects of a
        /// race take warm copies instead of instantiating mid-frame.
        int prewarm = 0;
        static void Reflect(engine::RecordInfo<EffectData>& r);
    };

    /// Searched in order; the first entry of a type wins.
    std::vector<EffectData> effectPrefabs;

    /// A pooled copy of the type's template placed at `position` (identity rotation) at the
    /// template's own scale, or nullptr when no entry has that type.
    engine::SceneObject* CreateEffect(EffectType effectType, const engine::Vec3& position);
    engine::SceneObject* CreateEffect(EffectType effectType, const engine::Vec3& position,
                                      const engine::Quat& rotation);
    /// The same, sized to an explosion of `range` by the entry's `radius`.
    engine::SceneObject* CreateSizedEffect(EffectType effectType, const engine::Vec3& position, float range);
    /// Places the type's pooled copy through the manager of the scene, if there is one.
    static engine::SceneObject* Spawn(EffectType effectType, const engine::Vec3& position);

    static void Reflect(engine::TypeInfo<EffectManager>& t);

protected:
    void Start() override;

private:
    const EffectData* Entry(EffectType effectType) const;
    engine::SceneObject* Place(const EffectData& entry, const engine::Vec3& position, const engine::Quat& rotation,
                               const engine::Vec3& scale);
};
