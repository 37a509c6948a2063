// The stop area of a gate: a trigger volume under the Obstacle, before the gate. A racer whose
// collider enters it is held (Obstacle::StopCharacter) unless the obstacle is open. The racer is
// the Character on the entering collider's object or its nearest parent with one. Requires an
// Obstacle on this object or a parent.
#pragma once

#include "engine/core/Component.h"

class ObstacleStop : public engine::Behaviour {
public:
    unsigned FrameMessages() const override { return 0; }

protected:
    void OnTriggerEnter(engine::Collider& other) override;
};
