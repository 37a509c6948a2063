#include "game/world/EffectManager.h"

#include "engine/content/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/common/PoolManager.h"

void EffectManager::EffectData::Reflect(engine::RecordInfo<EffectData>& r) {
    r.Field("effectType", &EffectData::effectType).Field("prefab", &EffectData::prefab)
        .Field("radius", &EffectData::radius);
}

void EffectManager::Reflect(engine::TypeInfo<EffectManager>& t) {
    t.Field("effectPrefabs", &EffectManager::effectPrefabs);
}

GR_REGISTER_COMPONENT(EffectManager);

engine::SceneObject* EffectManager::CreateEffect(EffectType effectType, const engine::Vec3& position) {
    return CreateEffect(effectType, position, engine::QuatIdentity());
}

engine::SceneObject* EffectManager::CreateEffect(EffectType effectType, const engine::Vec3& position,
                                                 const engine::Quat& rotation) {
    const EffectData* entry = Entry(effectType);
    return entry && entry->prefab ? Place(*entry, position, rotation, entry->prefab->transform().localScale)
                                  : nullptr;
}

engine::SceneObject* EffectManager::CreateSizedEffect(EffectType effectType, const engine::Vec3& position,
                                                      float range) {
    const EffectData* entry = Entry(effectType);
    if (!entry || !entry->prefab) return nullptr;
    // Not-a-number fails both tests and keeps the template's size.
    const engine::Vec3 scale = (entry->radius > 0 && range > 0) ? engine::Vec3(range / entry->radius)
                                                                 : entry->prefab->transform().localScale;
    return Place(*entry, position, engine::QuatIdentity(), scale);
}

engine::SceneObject* EffectManager::Spawn(EffectType effectType, const engine::Vec3& position) {
    EffectManager* effects = instance.get();
    return effects ? effects->CreateEffect(effectType, position) : nullptr;
}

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
    effect->transform().localScale = scale;
    return effect;
}
