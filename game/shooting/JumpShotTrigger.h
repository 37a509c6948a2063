// A trigger on the course where the AI opponent may make a jump shot: when a racer carrying a
// CharacterAI enters, with probability `chance` it fires a straight shot at the ground just
// ahead of its feet (its position + (0, -2, 0.5)); the bullet's explosion throws it into a jump.
// The player's racer is never affected. Nothing else changes here: no time scale, no flag.
#pragma once

#include "engine/core/Component.h"

namespace engine {
template <class T>
class TypeInfo;
}

class JumpShotTrigger : public engine::Behaviour {
public:
    unsigned FrameMessages() const override { return 0; }
    /// Where the shot aims, from the racer's origin in world axes.
    static constexpr float AIM_DOWN = -2;
    static constexpr float AIM_AHEAD = 0.5f;

    /// Probability per entry; the draw over [0, 1] must be strictly below it (1 fires unless the
    /// draw is exactly 1).
    float chance = 0.5f;

    static void Reflect(engine::TypeInfo<JumpShotTrigger>& t);

protected:
    void OnTriggerEnter(engine::Collider& other) override;
};
