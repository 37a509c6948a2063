#pragma once

#include "engine/physics/Collider.h"

namespace engine {

/// `height` is end to end, caps included (a sphere when <= 2 * radius). `axis`: 0 = x, 1 = y,
/// 2 = z. The radius scales with the larger of the two other axes of the world scale.
class CapsuleCollider : public Collider {
public:
    Vec3 center{0, 0, 0};
    float radius = 0.5f;
    float height = 2;
    int axis = 1;

    CapsuleCollider() = default;
    CapsuleCollider(const Vec3& center_, float radius_, float height_, int axis_ = 1)
        : center(center_), radius(radius_), height(height_), axis(axis_) {}
    void DescribeShape(detail::ShapeSettings& shape, const Vec3& lossyScale, Vec3& centerOut) const override;
    void ReadShapeInputs(ShapeInputs& out) const override;
    bool SameShapeInputs(const ShapeInputs& kept) const override;
};

}  // namespace engine
