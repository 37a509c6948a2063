// The fail area of a gate: a trigger volume under the Obstacle (a pit, the far side of a closed
// gate). A racer whose collider enters it loses its forward (world z) speed at once and, when an
// Obstacle is on this object or a parent, goes through its respawn routine. The racer is found as
// for ObstacleStop.
#pragma once

#include "engine/core/Component.h"

class ObstacleFailArea : public engine::Behaviour {
public:
    unsigned FrameMessages() const override { return 0; }

protected:
    void OnTriggerEnter(engine::Collider& other) override;
};
