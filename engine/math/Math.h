// Math types and the helpers game code uses. Degrees in every public function.
#pragma once

#define GLM_FORCE_XYZW_ONLY
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

/// RGBA colour, components 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color&) const = default;
    Vec4 ToVec4() const { return {r, g, b, a}; }
};

constexpr float PI = 3.14159265358979323846f;
constexpr float DEG2RAD = PI / 180.0f;
constexpr float RAD2DEG = 180.0f / PI;

namespace Vectors {
inline constexpr Vec3 zero{0, 0, 0};
inline constexpr Vec3 one{1, 1, 1};
inline constexpr Vec3 up{0, 1, 0};
inline constexpr Vec3 down{0, -1, 0};
inline constexpr Vec3 right{1, 0, 0};
inline constexpr Vec3 left{-1, 0, 0};
inline constexpr Vec3 forward{0, 0, 1};
inline constexpr Vec3 back{0, 0, -1};
}  // namespace Vectors

inline Quat QuatIdentity() {
    return Quat(1, 0, 0, 0);
}

/// Euler angles in degrees: z first, then x, then y, about the fixed axes (q = qy * qx * qz).
/// Sine and cosine computed with plain IEEE additions and multiplications in double precision,
/// so every platform gets the same bits (the C libraries' sinf/cosf differ in the last bit
/// between the desktop and the browser, and rotations would drift apart).
void SinCos(float radians, float& sine, float& cosine);
Quat Euler(float x, float y, float z);
inline Quat Euler(const Vec3& e) {
    return Euler(e.x, e.y, e.z);
}
/// The Euler angles (degrees, each in [0, 360)) that Euler() turns back into q.
Vec3 EulerAngles(const Quat& q);
/// Rotation mapping local +z to `forward`, local +y as close to `up` as possible; zero forward -> identity.
Quat LookRotation(const Vec3& forward, const Vec3& up = Vectors::up);
Quat AngleAxis(float degrees, const Vec3& axis);
/// Angle in degrees between two rotations.
float Angle(const Quat& a, const Quat& b);
/// Angle in degrees between two vectors (0 when either is zero).
float Angle(const Vec3& a, const Vec3& b);
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);
Quat Slerp(const Quat& a, const Quat& b, float t);  // t clamped to [0, 1]
Quat Nlerp(const Quat& a, const Quat& b, float t);  // t clamped to [0, 1]

float MoveTowards(float current, float target, float maxDelta);
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistanceDelta);
float Clamp(float v, float lo, float hi);
int Clamp(int v, int lo, int hi);
float Clamp01(float v);
float Lerp(float a, float b, float t);  // t clamped
float LerpUnclamped(float a, float b, float t);
Vec3 Lerp(const Vec3& a, const Vec3& b, float t);  // t clamped
Vec3 LerpUnclamped(const Vec3& a, const Vec3& b, float t);
Vec2 Lerp(const Vec2& a, const Vec2& b, float t);     // t clamped
Color Lerp(const Color& a, const Color& b, float t);  // t clamped
/// Where v lies between a and b as a fraction, clamped to [0, 1]; 0 when a == b.
float InverseLerp(float a, float b, float v);
/// Zero vector stays zero.
Vec3 Normalize(const Vec3& v);
float Magnitude(const Vec3& v);
float Distance(const Vec3& a, const Vec3& b);
float Dot(const Vec3& a, const Vec3& b);
Vec3 Cross(const Vec3& a, const Vec3& b);
/// Component-wise product.
Vec3 Scale(const Vec3& a, const Vec3& b);
float Sign(float v);  // 1 for v >= 0, else -1
float Repeat(float t, float length);
float DeltaAngle(float current, float target);
bool Approximately(float a, float b);

}  // namespace engine
