#pragma once

#include "engine/physics/Collider.h"

namespace engine {

/// `height` is end to end, caps included (a sphere when <= 2 * radius). `axis`: 0 = x, 1 = y,
/// 2 = z. The radius scales with the larger of the two other axes of the world scale.
class CapsuleCollider : public Collider {
public:
    CapsuleCollider() = default;
    CapsuleCollider(const Vec3& center, float radius, float height, int axis = 1)
        : m_center(center), m_radius(radius), m_height(height), m_axis(axis) {}

    const Vec3& center() const { return m_center; }
    void SetCenter(const Vec3& c) { Change(m_center, c); }
    float radius() const { return m_radius; }
    void SetRadius(float r) { Change(m_radius, r); }
    float height() const { return m_height; }
    void SetHeight(float h) { Change(m_height, h); }
    int axis() const { return m_axis; }
    void SetAxis(int a) { Change(m_axis, a); }

    template <class Table>
    static void DescribeFields(Table& t);
    void DescribeShape(detail::ShapeSettings& shape, const Vec3& lossyScale, Vec3& centerOut) const override;
    void ReadShapeInputs(ShapeInputs& out) const override;
    bool SameShapeInputs(const ShapeInputs& kept) const override;

private:
    Vec3 m_center{0, 0, 0};
    float m_radius = 0.5f;
    float m_height = 2;
    int m_axis = 1;
};

}  // namespace engine
