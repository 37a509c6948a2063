/*
 * Puts effects into the world by type, using copies from the pool manager. The create methods look
 * up the type's table entry and choose a scale; Place then takes a copy and writes its position,
 * rotation and scale. Start fills the pools ahead of use through the same pool manager. A missing
 * manager, entry, prefab or copy ends in a null result, so callers must test for it. Handing a
 * placed effect back to its pool is not done here.
 */
#include "game/world/EffectManager.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/content/Reflect.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/common/PoolManager.h"

void EffectManager::EffectData::Reflect(engine::RecordInfo<EffectData>& r) {
    r.Field("effectType", &EffectData::effectType).Field("prefab", &EffectData::prefab)
        .Field("radius", &EffectData::radius)
        .Field("prewarm", &EffectData::prewarm);
}

void EffectManager::Reflect(engine::TypeInfo<EffectManager>& t) {
    t.Field("effectPrefabs", &EffectManager::effectPrefabs);
}

GR_REGISTER_COMPONENT(EffectManager);

namespace {
// A few overlapping bursts at most: more would only hold memory (and a typo could hold a lot).
constexpr int MAX_PREWARM = 16;
}  // namespace

void EffectManager::Start() {
    // Without a pool manager at this point prewarming is skipped for good, but Place looks it up
    // anew on each call.
    PoolManager* pools = PoolManager::instance.get();
    if (!pools) return;
    std::vector<engine::SceneObject*> warm;
    for (size_t i = 0; i < effectPrefabs.size(); ++i) {
        const EffectData& entry = effectPrefabs[i];
        const engine::SceneObject* prefab = entry.prefab.get();
        // Entries with a zero or negative count, or no prefab, are passed over without a warning.
        if (!prefab || entry.prewarm <= 0) continue;
        if (entry.prewarm > MAX_PREWARM)
            engine::Log::Warning("EffectManager '" + GetName() + "': effectPrefabs[" + std::to_string(i) +
                                 "].prewarm " + std::to_string(entry.prewarm) + " is more than " +
                                 std::to_string(MAX_PREWARM) + "; " + std::to_string(MAX_PREWARM) +
                                 " copies are made");
        // All copies out at once, then all back: each hand-out would otherwise reuse the last.
        warm.clear();
        // A prewarm of 20 logs the warning and makes 16 copies; a failed hand-out is skipped, not
        // retried.
        for (int n = std::min(entry.prewarm, MAX_PREWARM); n > 0; --n)
            if (engine::SceneObject* copy = pools->GetInstance(prefab)) warm.push_back(copy);
        for (engine::SceneObject* copy : warm) pools->ReleaseInstance(copy);
    }
}

engine::SceneObject* EffectManager::CreateEffect(EffectType effectType, const engine::Vec3& position) {
    return CreateEffect(effectType, position, engine::QuatIdentity());
}

engine::SceneObject* EffectManager::CreateEffect(EffectType effectType, const engine::Vec3& position,
                                                 const engine::Quat& rotation) {
    const EffectData* entry = Entry(effectType);
    // The prefab's own scale is passed on, so a copy last used by a sized effect returns to its
    // authored size.
    return entry && entry->prefab ? Place(*entry, position, rotation, entry->prefab->transform().localScale())
                                  : nullptr;
}

// The scale replaces the prefab's instead of multiplying it: range 6 with radius 2 gives 3 on each
// axis, whatever the prefab's scale is.
engine::SceneObject* EffectManager::CreateSizedEffect(EffectType effectType, const engine::Vec3& position,
                                                      float range) {
    const EffectData* entry = Entry(effectType);
    if (!entry || !entry->prefab) return nullptr;
    // Not-a-number fails both tests and keeps the template's size.
    const engine::Vec3 scale = (entry->radius > 0 && range > 0) ? engine::Vec3(range / entry->radius)
                                                                 : entry->prefab->transform().localScale();
    return Place(*entry, position, engine::QuatIdentity(), scale);
}

// Saves callers from holding a manager reference; with no live instance nothing is placed.
engine::SceneObject* EffectManager::Spawn(EffectType effectType, const engine::Vec3& position) {
    EffectManager* effects = instance.get();
    return effects ? effects->CreateEffect(effectType, position) : nullptr;
}

// The first entry of a type wins, so a later duplicate is never used. The pointer leads into
// effectPrefabs and must not be kept across changes to that list.
const EffectManager::EffectData* EffectManager::Entry(EffectType effectType) const {
    for (const EffectData& data : effectPrefabs)
        if (data.effectType == effectType) return &data;
    return nullptr;
}

engine::SceneObject* EffectManager::Place(const EffectData& entry, const engine::Vec3& position,
                                          const engine::Quat& rotation, const engine::Vec3& scale) {
    const engine::SceneObject* prefab = entry.prefab.get();
    PoolManager* pools = PoolManager::instance.get();
    if (!prefab || !pools) return nullptr;
    engine::SceneObject* effect = pools->GetInstance(prefab);
    if (!effect) return nullptr;
    effect->transform().SetPosition(position);
    effect->transform().SetRotation(rotation);
    // Every hand-out sets the size: a copy comes back from the pool as its last user left it.
    effect->transform().SetLocalScale(scale);
    return effect;
}
