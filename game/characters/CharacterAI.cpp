/*
 * Makes a racer shoot at the targets of the obstacle it approaches. Entering a trigger with an
 * ObstacleAIShot replaces any running shot routine with one for the obstacle above that trigger.
 * The routine waits a random delay, copies the target list, then repeatedly fires near a random
 * active target and pauses, until no live target is left unswitched.
 */
#include "game/characters/CharacterAI.h"

#include <vector>

#include "engine/content/Reflect.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "game/characters/Character.h"
#include "game/shooting/ShotManager.h"
#include "game/world/HitListener.h"
#include "game/world/Obstacle.h"
#include "game/world/ObstacleAIShot.h"

void CharacterAI::Reflect(engine::TypeInfo<CharacterAI>& t) {
    t.Field("shotIntervalRandomMin", &CharacterAI::shotIntervalRandomMin)
        .Field("shotIntervalRandomMax", &CharacterAI::shotIntervalRandomMax)
        .Field("randomBeginDelayMin", &CharacterAI::randomBeginDelayMin)
        .Field("randomBeginDelayMax", &CharacterAI::randomBeginDelayMax)
        .Field("randomMinAimOffset", &CharacterAI::randomMinAimOffset)
        .Field("randomMaxAimOffset", &CharacterAI::randomMaxAimOffset);
}

GR_REGISTER_COMPONENT(CharacterAI);

void CharacterAI::Awake() {
    m_character = GetComponent<Character>();
}

void CharacterAI::OnTriggerEnter(engine::Collider& other) {
    engine::SceneObject& trigger = other.sceneObject();
    if (!trigger.GetComponent<ObstacleAIShot>()) return;
    // Stopped before the lookup, so two routines never shoot at once and a trigger without an
    // obstacle still ends the earlier shooting.
    StopRoutine(m_shotRoutine);
    // A trigger without an Obstacle above it is an authoring error: nothing to shoot at.
    if (Obstacle* obstacle = trigger.GetComponentInParent<Obstacle>())
        m_shotRoutine = StartRoutine(ShotRoutine(obstacle));
}

namespace {
/// A live target whose switch is still off; a destroyed target no longer counts.
bool Unswitched(const engine::Ref<HitListener>& target) {
    const HitListener* l = target.get();
    return l && !l->switchValue;
}
}  // namespace

engine::Routine CharacterAI::ShotRoutine(Obstacle* obstacleAtStart) {
    // The obstacle may be destroyed during the wait, so a Ref is kept and resolved again
    // afterwards instead of reusing the raw pointer.
    const engine::Ref<Obstacle> obstacle(obstacleAtStart);
    if (!obstacleAtStart->targets()) co_return;
    const float beginDelay = engine::Random::Range(randomBeginDelayMin, randomBeginDelayMax);
    co_await engine::WaitSeconds{beginDelay};

    const Obstacle* o = obstacle.get();
    if (!o || !o->targets()) co_return;
    // Taken after the wait; switch states and active flags are read afresh on every pass.
    const std::vector<engine::Ref<HitListener>> originalTargets = *o->targets();
    // These raw pointers are used only before the next co_await and are gathered again on each
    // pass.
    std::vector<HitListener*> candidates;
    while (true) {
        bool anyUnswitched = false;
        candidates.clear();
        for (const auto& target : originalTargets) {
            if (!Unswitched(target)) continue;
            anyUnswitched = true;
            if (target->sceneObject().activeSelf()) candidates.push_back(target.get());
        }
        if (!anyUnswitched) co_return;
        if (candidates.empty()) {
            // Unswitched targets exist but are inactive, and may be activated later. Without this
            // yield the loop would spin forever inside one frame.
            co_await engine::NextFrame{};
            continue;
        }
        HitListener* target =
            candidates[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(candidates.size())))];
        float ox = engine::Random::Range(randomMinAimOffset, randomMaxAimOffset);
        float oy = engine::Random::Range(randomMinAimOffset, randomMaxAimOffset);
        // The integer range excludes 2, so each sign flips half the time: offsets drawn from 0.2
        // to 0.5 land that far to either side.
        if (engine::Random::Range(0, 2) == 1) ox = -ox;
        if (engine::Random::Range(0, 2) == 1) oy = -oy;
        Character* character = m_character.get();
        // Bypasses Character::Shot and its CanShot test; the random pause below sets the pace.
        if (character && ShotManager::instance)
            ShotManager::instance->ShotAt(*character,
                                          target->transform().position() + engine::Vec3(ox, oy, 0));
        const float pause = engine::Random::Range(shotIntervalRandomMin, shotIntervalRandomMax);
        co_await engine::WaitSeconds{pause};
    }
}
