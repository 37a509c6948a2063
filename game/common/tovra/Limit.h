// A designer-set pair of bounds with a clamp. No order is enforced between the bounds: with
// min > max, values below min give min and every other value gives max.
#pragma once

namespace engine {
template <class R>
class RecordInfo;
}

namespace Tovra {

struct Limit {
    float min = 0;
    float max = 0;

    Limit() = default;
    Limit(float minValue, float maxValue) : min(minValue), max(maxValue) {}

    float Clamp(float value) const {
        if (value < min) return min;
        if (value > max) return max;
        return value;
    }

    /// Authored as {"min": .., "max": ..}.
    static void Reflect(engine::RecordInfo<Limit>& r);
};

}  // namespace Tovra
