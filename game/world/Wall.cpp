/*
 * Awake caches the hit listener, and the enable and disable hooks add and remove BreakWall on its
 * onHit, so hits reach the wall only while it is enabled. Without a listener both hooks do
 * nothing.
 */
#include "game/world/Wall.h"

#include "engine/content/Reflect.h"
#include "engine/core/SceneObject.h"
#include "game/audio/SoundManager.h"
#include "game/world/HitListener.h"

void Wall::Reflect(engine::TypeInfo<Wall>& t) {
    t.Field("fullWall", &Wall::fullWall).Field("breakedWall", &Wall::breakedWall);
}

GR_REGISTER_COMPONENT(Wall);

void Wall::Awake() {
    m_hitListener = GetComponentInChildren<HitListener>();
}

void Wall::OnEnable() {
    if (HitListener* listener = m_hitListener.get()) listener->onHit.AddListener(this, &Wall::BreakWall);
}

void Wall::OnDisable() {
    if (HitListener* listener = m_hitListener.get()) listener->onHit.RemoveListener(this, &Wall::BreakWall);
}

void Wall::BreakWall(const engine::Collision&) {
    SoundManager::PlayCue(SoundCue::WallBreak, transform().position());
    // Each half is checked separately, so an unset one does not stop the other.
    if (fullWall) fullWall->SetActive(false);
    if (breakedWall) breakedWall->SetActive(true);
}
