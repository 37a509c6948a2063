/*
 * Holds a box's centre and size and supplies them to the physics code through Collider's shape
 * overrides. The setters go through Change, so editing a collider already in the world notes the
 * change for the next sync.
 */
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
public:
    BoxCollider() = default;
    // Writes the fields directly, since a new collider has no world id yet.
    BoxCollider(const Vec3& center, const Vec3& size) : m_center(center), m_size(size) {}

    const Vec3& center() const { return m_center; }
    void SetCenter(const Vec3& c) { Change(m_center, c); }
    const Vec3& size() const { return m_size; }
    void SetSize(const Vec3& s) { Change(m_size, s); }

    template <class Table>
    static void DescribeFields(Table& t);
    void DescribeShape(detail::ShapeSettings& shape, const Vec3& lossyScale, Vec3& centerOut) const override;
    void ReadShapeInputs(ShapeInputs& out) const override;
    bool SameShapeInputs(const ShapeInputs& kept) const override;

private:
    Vec3 m_center{0, 0, 0};
    Vec3 m_size{1, 1, 1};
};

}  // namespace engine
