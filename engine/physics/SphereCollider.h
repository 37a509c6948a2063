/*
 * Holds a sphere's centre and radius before scaling: DescribeShape turns them into a shape in
 * world units, while ReadShapeInputs and SameShapeInputs let a caller keep their bits and tell
 * later whether either differs.
 */
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

/// Its radius scales with the largest axis of the world scale.
class SphereCollider : public Collider {
public:
    SphereCollider() = default;
    // A negative radius is stored as given; DescribeShape takes its absolute value.
    SphereCollider(const Vec3& center, float radius) : m_center(center), m_radius(radius) {}

    const Vec3& center() const { return m_center; }
    void SetCenter(const Vec3& c) { Change(m_center, c); }
    float radius() const { return m_radius; }
    void SetRadius(float r) { Change(m_radius, r); }

    template <class Table>
    static void DescribeFields(Table& t);
    void DescribeShape(detail::ShapeSettings& shape, const Vec3& lossyScale, Vec3& centerOut) const override;
    void ReadShapeInputs(ShapeInputs& out) const override;
    bool SameShapeInputs(const ShapeInputs& kept) const override;

private:
    Vec3 m_center{0, 0, 0};
    float m_radius = 0.5f;
};

}  // namespace engine
