// A trigger volume that caps the forward speed of racers inside it: every physics step a racer
// stays in it, a world-z speed above maxVelocity is braked towards it by at most maxChange per
// second of game time. A racer at or below the limit is left alone, and the racer keeps driving
// (its own force still applies).
#pragma once

#include "engine/core/Component.h"

namespace engine {
template <class T>
class TypeInfo;
}

class SlowDownArea : public engine::Behaviour {
public:
    unsigned FrameMessages() const override { return 0; }
    /// Forward (z) speed limit inside the area, units per second.
    float maxVelocity = 2;
    /// Braking rate towards the limit, units per second per second.
    float maxChange = 1;

    static void Reflect(engine::TypeInfo<SlowDownArea>& t);

protected:
    void OnTriggerStay(engine::Collider& other) override;
};
