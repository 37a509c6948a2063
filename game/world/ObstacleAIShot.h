// Marks a trigger volume under an Obstacle as the place where the AI opponent starts shooting at
// that obstacle's targets (CharacterAI reacts when its racer enters). No behaviour of its own.
#pragma once

#include "engine/core/Component.h"

class ObstacleAIShot : public engine::Behaviour {
public:
    unsigned FrameMessages() const override { return 0; }
};
