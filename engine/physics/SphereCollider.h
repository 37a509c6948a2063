#pragma once

#include "engine/physics/Collider.h"

namespace engine {

/// Its radius scales with the largest axis of the world scale.
class SphereCollider : public Collider {
public:
    Vec3 center{0, 0, 0};
    float radius = 0.5f;

    SphereCollider() = default;
    SphereCollider(const Vec3& center_, float radius_) : center(center_), radius(radius_) {}
    void DescribeShape(detail::ShapeSettings& shape, const Vec3& lossyScale, Vec3& centerOut) const override;
    void ReadShapeInputs(ShapeInputs& out) const override;
    bool SameShapeInputs(const ShapeInputs& kept) const override;
};

}  // namespace engine
