// The three collider shapes in world units.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "engine/core/SameBits.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/detail/PhysicsWorld.h"

namespace engine {

namespace {

/// The value's bits as the kept values starting at `at`.
template <class T>
void Put(Collider::ShapeInputs& out, size_t at, const T& v) {
    // Values are kept as whole floats, so a type whose size isn't a multiple of a float's would
    // spill part way into a slot.
    static_assert(sizeof v % sizeof(float) == 0);
    std::memcpy(&out.values[at], &v, sizeof v);
}

// Compares `v` with what Put stored, slot by slot, and stops at the first difference. `at` must be
// the offset Put used for that field, so each ReadShapeInputs and its SameShapeInputs have to
// change together.
template <class T>
bool Same(const Collider::ShapeInputs& kept, size_t at, const T& v) {
    static_assert(sizeof v % sizeof(float) == 0);
    std::array<float, sizeof v / sizeof(float)> now;
    std::memcpy(now.data(), &v, sizeof v);
    for (size_t i = 0; i < now.size(); ++i)
        if (!SameBits(kept.values[at + i], now[i])) return false;
    return true;
}

}  // namespace

void BoxCollider::DescribeShape(detail::ShapeSettings& shape, const Vec3& s, Vec3& centerOut) const {
    shape.type = detail::ShapeType::Box;
    // The absolute value is taken after scaling, so a mirrored scale or negative size still gives
    // positive extents: size (2, 1, 4) at scale (-3, 1, 0.5) gives (3, 0.5, 1). The centre goes
    // out unscaled.
    shape.halfExtents = glm::abs(m_size * s) * 0.5f;
    centerOut = m_center;
}

void SphereCollider::DescribeShape(detail::ShapeSettings& shape, const Vec3& s, Vec3& centerOut) const {
    shape.type = detail::ShapeType::Sphere;
    // A sphere can't be stretched, so the largest axis scale wins: radius 0.5 at scale (1, -3, 2)
    // becomes 1.5.
    shape.radius = std::abs(m_radius) * std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
    centerOut = m_center;
}

void CapsuleCollider::DescribeShape(detail::ShapeSettings& shape, const Vec3& s, Vec3& centerOut) const {
    shape.type = detail::ShapeType::Capsule;
    int a = std::clamp(m_axis, 0, 2);
    Vec3 as = glm::abs(s);
    // The radius follows the larger scale of the two axes across the capsule, the height only the
    // one along it. With axis 1 and scale (2, 3, 1), the radius doubles and the height triples.
    float across = std::max(as[(a + 1) % 3], as[(a + 2) % 3]);
    shape.axis = a;
    shape.radius = std::abs(m_radius) * across;
    shape.height = std::abs(m_height) * as[a];
    centerOut = m_center;
}

}  // namespace engine

namespace engine {

void BoxCollider::ReadShapeInputs(ShapeInputs& out) const {
    Put(out, 0, m_center);
    Put(out, 3, m_size);
}
bool BoxCollider::SameShapeInputs(const ShapeInputs& kept) const {
    return Same(kept, 0, m_center) && Same(kept, 3, m_size);
}

void SphereCollider::ReadShapeInputs(ShapeInputs& out) const {
    Put(out, 0, m_center);
    Put(out, 3, m_radius);
}
bool SphereCollider::SameShapeInputs(const ShapeInputs& kept) const {
    return Same(kept, 0, m_center) && Same(kept, 3, m_radius);
}

void CapsuleCollider::ReadShapeInputs(ShapeInputs& out) const {
    Put(out, 0, m_center);
    Put(out, 3, m_radius);
    Put(out, 4, m_height);
    // The integer axis is kept as raw bits in a float slot, not converted, and before the clamp in
    // DescribeShape.
    Put(out, 5, m_axis);
}
bool CapsuleCollider::SameShapeInputs(const ShapeInputs& kept) const {
    return Same(kept, 0, m_center) && Same(kept, 3, m_radius) && Same(kept, 4, m_height) && Same(kept, 5, m_axis);
}

}  // namespace engine
