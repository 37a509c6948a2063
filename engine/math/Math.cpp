/*
 * Implements the rotation, interpolation and scalar helpers on top of glm, without keeping any
 * state. Euler and AngleAxis both build their quaternions through SinCos, while the functions that
 * read angles back use the standard asin, acos and atan2. Many helpers share Clamp01 and
 * Normalize, so a change to either reaches well beyond its own callers' file position in the code.
 */
#include "engine/math/Math.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

void SinCos(float radians, float& sine, float& cosine) {
    if (!std::isfinite(radians)) {
        sine = cosine = std::numeric_limits<float>::quiet_NaN();
        return;
    }
    constexpr double TWO_PI = 6.283185307179586476925286766559;
    // Reduced to [-pi, pi]; std::nearbyint and the arithmetic are exact IEEE operations.
    double x = static_cast<double>(radians);
    // Takes off the nearest whole number of turns: 7 radians is about 1.11 turns, so one turn goes
    // and about 0.717 remains.
    x -= TWO_PI * std::nearbyint(x / TWO_PI);
    const double x2 = x * x;
    // Taylor series to x^23 and x^22: below 1e-12 over [-pi, pi], far finer than a float.
    double s = 0, c = 0;
    double term = x;  // x^(2k+1) / (2k+1)!
    for (int k = 0; k < 12; ++k) {
        s += term;
        // Each term comes from the one before, without powers or factorials: at k = 0, x becomes
        // -x^3 / 6.
        term *= -x2 / static_cast<double>((2 * k + 2) * (2 * k + 3));
    }
    term = 1;  // x^(2k) / (2k)!
    for (int k = 0; k < 12; ++k) {
        c += term;
        term *= -x2 / static_cast<double>((2 * k + 1) * (2 * k + 2));
    }
    sine = static_cast<float>(s);
    cosine = static_cast<float>(c);
}

namespace {
/// A rotation of `degrees` about a unit axis, through SinCos.
Quat UnitAngleAxis(float degrees, const Vec3& unitAxis) {
    float s = 0, c = 1;
    // A quaternion holds the half angle, so 90 degrees gives c = cos(45 degrees), about 0.707.
    SinCos(degrees * DEG2RAD * 0.5f, s, c);
    return Quat(c, unitAxis.x * s, unitAxis.y * s, unitAxis.z * s);
}
}  // namespace

Quat Euler(float x, float y, float z) {
    Quat qx = UnitAngleAxis(x, Vec3(1, 0, 0));
    Quat qy = UnitAngleAxis(y, Vec3(0, 1, 0));
    Quat qz = UnitAngleAxis(z, Vec3(0, 0, 1));
    return qy * qx * qz;
}

Vec3 EulerAngles(const Quat& qIn) {
    // Inverse of q = qy * qx * qz, i.e. rotation matrix R = Ry * Rx * Rz.
    Quat q = glm::normalize(qIn);
    glm::mat3 m = glm::mat3_cast(q);
    // m[col][row]; R(1,2) = -sin(x)
    float sx = -m[2][1];
    // Rounding can push the value slightly past 1, where asin would return NaN.
    sx = std::clamp(sx, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    // Beyond about 89.2 degrees of pitch, y and z turn about nearly the same axis and can't be
    // told apart, so the other branch gives the whole turn to y and sets z to 0.
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    auto wrap = [](float deg) {
        float r = std::fmod(deg, 360.0f);
        if (r < 0) r += 360.0f;
        // Adding 360 to a tiny negative such as -1e-6 rounds to exactly 360, which must become 0
        // to stay inside the range.
        if (r >= 360.0f) r -= 360.0f;
        return r;
    };
    return {wrap(x * RAD2DEG), wrap(y * RAD2DEG), wrap(z * RAD2DEG)};
}

Quat LookRotation(const Vec3& forwardIn, const Vec3& upIn) {
    float len = glm::length(forwardIn);
    if (len < 1e-6f) return QuatIdentity();
    Vec3 f = forwardIn / len;
    Vec3 r = glm::cross(upIn, f);
    if (glm::length(r) < 1e-6f) {
        // forward parallel to up: pick any perpendicular right axis.
        Vec3 alt = std::abs(f.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 0, 1);
        // The double cross product removes the part of alt that lies along f. For f = (0, 1, 0),
        // alt is (1, 0, 0) and r comes out as (1, 0, 0).
        r = glm::cross(glm::cross(f, alt), f);
        if (glm::length(r) < 1e-6f) r = alt;
    }
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);  // columns: local x, y, z in world
    return glm::normalize(glm::quat_cast(m));
}

Quat AngleAxis(float degrees, const Vec3& axis) {
    Vec3 a = Normalize(axis);
    // Normalize returns zero for an axis of length 1e-5 or less, so such an axis gives no
    // rotation.
    if (glm::length(a) < 1e-6f) return QuatIdentity();
    return UnitAngleAxis(degrees, a);
}

float Angle(const Quat& a, const Quat& b) {
    // q and -q are the same rotation, so the sign of the dot product is dropped; the cap at 1
    // keeps acos in its domain.
    float d = std::min(std::abs(glm::dot(a, b)), 1.0f);
    // The cut-off makes angles below about 0.16 degrees read as 0, and RotateTowards then returns
    // its target directly.
    return d > 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(d) * RAD2DEG;
}

float Angle(const Vec3& a, const Vec3& b) {
    float denom = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (denom < 1e-15f) return 0;
    float c = std::clamp(glm::dot(a, b) / denom, -1.0f, 1.0f);
    return std::acos(c) * RAD2DEG;
}

Quat Slerp(const Quat& a, const Quat& b, float t) {
    return glm::slerp(a, b, Clamp01(t));
}

Quat Nlerp(const Quat& a, const Quat& b, float t) {
    t = Clamp01(t);
    // Flipping b when the dot product is negative blends along the shorter way round.
    Quat bb = glm::dot(a, b) < 0 ? -b : b;
    Quat r(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t, a.z + (bb.z - a.z) * t);
    return glm::normalize(r);
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle == 0) return to;
    // With 90 degrees to go and a limit of 30, t is 1/3; the cap at 1 prevents turning past the
    // target.
    return glm::slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistanceDelta) {
    Vec3 d = target - current;
    float dist = glm::length(d);
    // The zero test matters when the limit is negative: the first comparison then fails, and the
    // division below would be by zero.
    if (dist <= maxDistanceDelta || dist == 0) return target;
    return current + d / dist * maxDistanceDelta;
}

float Clamp(float v, float lo, float hi) {
    // A NaN fails both comparisons and comes back unchanged.
    return v < lo ? lo : (v > hi ? hi : v);
}
int Clamp(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
float Clamp01(float v) {
    return Clamp(v, 0.0f, 1.0f);
}
float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
    return a + (b - a) * Clamp01(t);
}
Vec3 LerpUnclamped(const Vec3& a, const Vec3& b, float t) {
    return a + (b - a) * t;
}
Vec2 Lerp(const Vec2& a, const Vec2& b, float t) {
    return a + (b - a) * Clamp01(t);
}
Color Lerp(const Color& a, const Color& b, float t) {
    t = Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

float InverseLerp(float a, float b, float v) {
    if (a == b) return 0;
    // Also works for a descending range: a = 10, b = 0, v = 2.5 gives -7.5 / -10 = 0.75.
    return Clamp01((v - a) / (b - a));
}

Vec3 Normalize(const Vec3& v) {
    float len = glm::length(v);
    return len > 1e-5f ? v / len : Vec3(0);
}
float Magnitude(const Vec3& v) {
    return glm::length(v);
}
float Distance(const Vec3& a, const Vec3& b) {
    return glm::length(a - b);
}
float Dot(const Vec3& a, const Vec3& b) {
    return glm::dot(a, b);
}
Vec3 Cross(const Vec3& a, const Vec3& b) {
    return glm::cross(a, b);
}
Vec3 Scale(const Vec3& a, const Vec3& b) {
    return a * b;
}
float Sign(float v) {
    return v >= 0 ? 1.0f : -1.0f;
}
float Repeat(float t, float length) {
    // floor rounds downwards, so negative input wraps upwards: Repeat(-30, 360) is -30 + 360 =
    // 330. The clamp catches rounding just outside the range.
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}
float DeltaAngle(float current, float target) {
    // Gives the shorter signed turn: from 10 to 350 the difference 340 becomes -20, and from 350
    // to 10 it is 20.
    float d = Repeat(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}
bool Approximately(float a, float b) {
    // The tolerance grows with the larger magnitude, about 0.001 at 1000; below a magnitude of
    // about 0.95 the fixed floor takes over.
    return std::abs(b - a) <
           std::max(1e-6f * std::max(std::abs(a), std::abs(b)), std::numeric_limits<float>::epsilon() * 8);
}

}  // namespace engine
