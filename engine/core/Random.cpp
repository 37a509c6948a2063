#include "engine/core/Random.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
// Spreads a seed over four words (a multiply-add chain, the same on every platform).
Random::State Seeded(int seed) {
    Random::State s{};
    s.s0 = static_cast<uint32_t>(seed);
    s.s1 = s.s0 * 1812433253u + 1u;
    s.s2 = s.s1 * 1812433253u + 1u;
    s.s3 = s.s2 * 1812433253u + 1u;
    if ((s.s0 | s.s1 | s.s2 | s.s3) == 0) s.s3 = 1;
    return s;
}
Random::State& S() {
    static Random::State s = Seeded(0);
    return s;
}
}  // namespace

void Random::InitState(int seed) { S() = Seeded(seed); }
Random::State Random::state() { return S(); }
void Random::SetState(const State& s) { S() = s; }

uint32_t Random::NextUInt() {
    State& s = S();
    uint32_t t = s.s0 ^ (s.s0 << 11);
    s.s0 = s.s1;
    s.s1 = s.s2;
    s.s2 = s.s3;
    s.s3 = s.s3 ^ (s.s3 >> 19) ^ t ^ (t >> 8);
    return s.s3;
}

float Random::value() {
    // 23 random bits over 2^23 - 1 steps: 0 and 1 are both reachable.
    return static_cast<float>(NextUInt() & 0x7FFFFFu) / static_cast<float>(0x7FFFFFu);
}

float Random::Range(float a, float b) {
    // a + (b - a) * v rounds past b for some a, b at v close to 1; the result stays in [a, b]
    // (either order).
    const float v = a + (b - a) * value();
    return std::clamp(v, std::min(a, b), std::max(a, b));
}

int Random::Range(int a, int b) {
    if (b <= a) return a;
    uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(b) - a);
    return static_cast<int>(a + static_cast<int64_t>(NextUInt() % span));
}

Vec3 Random::onUnitSphere() {
    float z = Range(-1.0f, 1.0f);
    float a = Range(0.0f, 2 * PI);
    float r = std::sqrt(std::max(0.0f, 1 - z * z));
    return {r * std::cos(a), r * std::sin(a), z};
}

Vec3 Random::insideUnitSphere() { return onUnitSphere() * std::cbrt(value()); }

Vec2 Random::insideUnitCircle() {
    float a = Range(0.0f, 2 * PI);
    float r = std::sqrt(value());
    return {r * std::cos(a), r * std::sin(a)};
}

}  // namespace engine
