// The three collider shapes in world units.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/detail/PhysicsWorld.h"

namespace engine {

namespace {

/// Whether the first N kept values are `now`, bit for bit; they are afterwards.
template <size_t N>
bool Keep(Collider::ShapeInputs& kept, const float (&now)[N]) {
    static_assert(N <= sizeof kept.values / sizeof kept.values[0]);
    if (std::memcmp(kept.values, now, sizeof now) == 0) return true;
    std::memcpy(kept.values, now, sizeof now);
    return false;
}

}  // namespace

void BoxCollider::DescribeShape(detail::ShapeSettings& shape, const Vec3& s, Vec3& centerOut) const {
    shape.type = detail::ShapeType::Box;
    shape.halfExtents = glm::abs(size * s) * 0.5f;
    centerOut = center;
}

void SphereCollider::DescribeShape(detail::ShapeSettings& shape, const Vec3& s, Vec3& centerOut) const {
    shape.type = detail::ShapeType::Sphere;
    shape.radius = std::abs(radius) * std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
    centerOut = center;
}

void CapsuleCollider::DescribeShape(detail::ShapeSettings& shape, const Vec3& s, Vec3& centerOut) const {
    shape.type = detail::ShapeType::Capsule;
    int a = std::clamp(axis, 0, 2);
    Vec3 as = glm::abs(s);
    float across = std::max(as[(a + 1) % 3], as[(a + 2) % 3]);
    shape.axis = a;
    shape.radius = std::abs(radius) * across;
    shape.height = std::abs(height) * as[a];
    centerOut = center;
}

}  // namespace engine

namespace engine {

bool BoxCollider::KeepShapeInputs(ShapeInputs& kept) const {
    const float now[6] = {center.x, center.y, center.z, size.x, size.y, size.z};
    return Keep(kept, now);
}

bool SphereCollider::KeepShapeInputs(ShapeInputs& kept) const {
    const float now[4] = {center.x, center.y, center.z, radius};
    return Keep(kept, now);
}

bool CapsuleCollider::KeepShapeInputs(ShapeInputs& kept) const {
    float axisBits;
    std::memcpy(&axisBits, &axis, sizeof axisBits);
    const float now[6] = {center.x, center.y, center.z, radius, height, axisBits};
    return Keep(kept, now);
}

}  // namespace engine
