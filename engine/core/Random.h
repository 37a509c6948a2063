// The one global random generator (xorshift128), the same sequence on every platform.
#pragma once

#include <cstdint>

#include "engine/math/Math.h"

namespace engine {

class Random {
public:
    struct State {
        uint32_t s0, s1, s2, s3;
        bool operator==(const State&) const = default;
    };
    /// Uniform in [0, 1], both ends possible.
    static float value();
    /// [a, b], both ends included.
    static float Range(float a, float b);
    /// [a, b); returns a when b <= a.
    static int Range(int a, int b);
    static void InitState(int seed);
    static State state();
    static void SetState(const State& s);
    static Vec3 insideUnitSphere();
    static Vec3 onUnitSphere();
    static Vec2 insideUnitCircle();
    static uint32_t NextUInt();
};

}  // namespace engine
