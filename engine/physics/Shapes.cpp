// The three collider shapes in world units.
#include <algorithm>
#include <cmath>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/detail/PhysicsWorld.h"

namespace engine {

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
