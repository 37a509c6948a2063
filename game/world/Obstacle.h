// A gate across the course. While closed it holds a racer that reaches its stop area
// (ObstacleStop); opening releases the held racer and fires onOpened, closing fires onClosed
// (visible reactions, typically a DoorAnimatorController, are wired to those lists). A racer that
// falls into its fail area (ObstacleFailArea) is shown fallen for respawnDelay seconds of game
// time and put back at respawnPoint. What opens it is the IMultiTarget (a MultiTargetDoor) on
// its own object or below it, whose targets the AI opponent shoots at. Levels start it closed.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/math/Math.h"

namespace engine {
template <class T>
class TypeInfo;
}
class Character;
class HitListener;
class IMultiTarget;

class Obstacle : public engine::Behaviour {
private:
    // The IMultiTarget found on creation; its targets are this obstacle's targets (the same list,
    // not a copy of it).
    engine::Ref<engine::Component> m_multiTargetComponent;
    IMultiTarget* m_multiTarget = nullptr;
    bool m_opened = false;
    /// Respawn point in the obstacle's local frame (its rotation applies, its scale does not).
    engine::Vec3 m_respawnPointOffset{0, 0, 0};

public:
    unsigned FrameMessages() const override { return 0; }
    /// The racer held by the stop area: the latest that entered while closed; one at most.
    engine::Ref<Character> holdedCharacter;
    engine::EventList<> onOpened;
    engine::EventList<> onClosed;
    /// Game time a fallen racer stays down before it is put back (at least one frame).
    float respawnDelay = 0;

    /// The targets of the IMultiTarget inside the obstacle; nullptr when there is none (or it has
    /// been destroyed since).
    const std::vector<engine::Ref<HitListener>>* targets() const;
    /// World position plus world rotation applied to the offset.
    engine::Vec3 respawnPoint() const;
    bool opened() const { return m_opened; }

    /// Releases the held racer (even when already open), then opens and fires onOpened unless
    /// already open. Reached from MultiTargetDoor and authored event lists.
    void Open();
    /// Closes and fires onClosed unless already closed. Holds nobody by itself.
    void Close();
    /// From ObstacleStop: holds the racer unless the obstacle is open.
    void StopCharacter(Character* character);
    /// From ObstacleFailArea: starts one respawn routine for the racer (several may run). The
    /// racer stops and falls now and runs again from respawnPoint with zero velocity after
    /// respawnDelay; deactivating the obstacle's object meanwhile leaves it fallen.
    void RespawnCharacter(Character* character);

    static void Reflect(engine::TypeInfo<Obstacle>& t);

protected:
    void Awake() override;

private:
    engine::Routine RespawnRoutine(Character* character);
};
