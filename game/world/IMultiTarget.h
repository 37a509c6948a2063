// Something that watches several hit listeners, as a gate watches its targets. An Obstacle finds
// the first one on itself or below it and hands its targets to the AI opponent.
#pragma once

#include <vector>

#include "engine/core/Object.h"

class HitListener;

class IMultiTarget {
public:
    virtual ~IMultiTarget() = default;
    /// The watched listeners, in authored order. An entry reads empty once its target is destroyed.
    virtual const std::vector<engine::Ref<HitListener>>& targets() const = 0;
};
