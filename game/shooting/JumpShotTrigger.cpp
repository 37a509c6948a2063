/*
 * Turns a racer's entry into at most one shot, after checks on components, chance and manager.
 */
#include "game/shooting/JumpShotTrigger.h"

#include "engine/content/Reflect.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "game/characters/Character.h"
#include "game/characters/CharacterAI.h"
#include "game/shooting/ShotManager.h"

void JumpShotTrigger::Reflect(engine::TypeInfo<JumpShotTrigger>& t) {
    t.Field("chance", &JumpShotTrigger::chance);
}

GR_REGISTER_COMPONENT(JumpShotTrigger);

void JumpShotTrigger::OnTriggerEnter(engine::Collider& other) {
    engine::SceneObject& racer = other.sceneObject();
    if (!racer.GetComponent<CharacterAI>()) return;
    // Drawn after the AI check, so other racers use up no random number; 0 never fires.
    if (!(engine::Random::Range(0.0f, 1.0f) < chance)) return;
    Character* c = racer.GetComponent<Character>();
    if (!c || !ShotManager::instance) return;
    // A racer at (1, 3, 10) aims at (1, 1, 10.5), whichever way it faces.
    ShotManager::instance->ShotAt(*c, c->transform().position() + engine::Vec3(0, AIM_DOWN, AIM_AHEAD));
}
