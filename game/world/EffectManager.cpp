#include "game/world/EffectManager.h"

#include "engine/content/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/common/PoolManager.h"

void EffectManager::EffectData::Reflect(engine::RecordInfo<EffectData>& r) {
    r.Field("effectType", &EffectData::effectType).Field("prefab", &EffectData::prefab);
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
    const EffectData* entry = nullptr;
    for (const EffectData& data : effectPrefabs)
        if (data.effectType == effectType) {
            entry = &data;
            break;
        }
    if (!entry) return nullptr;
    PoolManager* pools = PoolManager::instance.get();
    if (!pools) return nullptr;
    engine::SceneObject* effect = pools->GetInstance(entry->prefab.get());
    if (!effect) return nullptr;
    effect->transform().SetPosition(position);
    effect->transform().SetRotation(rotation);
    return effect;
}
