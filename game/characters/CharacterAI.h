// The AI opponent's shooting. When its racer enters an obstacle's AI-shot trigger (a trigger
// volume carrying ObstacleAIShot), it waits a random begin delay, then fires straight shots
// (ShotManager::ShotAt) at random active, unswitched targets of that obstacle, each aimed at the
// target's position plus a random x/y offset, with a random pause after each shot, until every
// target is switched. Entering another (or the same) AI-shot trigger replaces the routine. The
// six ranges set how good the opponent is; all default to 0 (a shot at a target centre every
// frame). Draws come from the global generator, per shot in this order: candidate index, offset
// x, offset y, sign of x, sign of y, then the pause.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {
template <class T>
class TypeInfo;
}
class Character;
class Obstacle;

class CharacterAI : public engine::Behaviour {
private:
    engine::Ref<Character> m_character;

public:
    /// Pause after each shot, seconds of game time.
    float shotIntervalRandomMin = 0;
    float shotIntervalRandomMax = 0;
    /// Wait before the first shot at an obstacle, seconds of game time.
    float randomBeginDelayMin = 0;
    float randomBeginDelayMax = 0;
    /// Magnitude of the aim offset on each of world x and y.
    float randomMinAimOffset = 0;
    float randomMaxAimOffset = 0;

    /// Whether a shot routine is running (for tools and tests).
    bool isShooting() const { return m_shotRoutine.IsRunning(); }

    static void Reflect(engine::TypeInfo<CharacterAI>& t);

protected:
    void Awake() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    engine::RoutineHandle m_shotRoutine;
    engine::Routine ShotRoutine(Obstacle* obstacle);
};
