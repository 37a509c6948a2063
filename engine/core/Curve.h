// An authored curve: keys with tangents, cubic Hermite between keys, clamped outside them.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace engine {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
};

class Curve {
public:
    std::vector<Keyframe> keys;

    Curve() = default;
    explicit Curve(std::vector<Keyframe> k);
    /// 0 for an empty curve; the first/last value outside the key range.
    float Evaluate(float t) const;
    bool empty() const { return keys.empty(); }

    static Curve Linear(float t0 = 0, float v0 = 0, float t1 = 1, float v1 = 1);
    static Curve EaseInOut(float t0 = 0, float v0 = 0, float t1 = 1, float v1 = 1);
    static Curve Constant(float value);
    /// Named presets: "linear", "easeInOut", "constant1", "overshoot".
    static std::optional<Curve> Preset(std::string_view name);
};

}  // namespace engine
