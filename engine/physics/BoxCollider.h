#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
public:
    Vec3 center{0, 0, 0};
    Vec3 size{1, 1, 1};

    BoxCollider() = default;
    BoxCollider(const Vec3& center_, const Vec3& size_) : center(center_), size(size_) {}
    void DescribeShape(detail::ShapeSettings& shape, const Vec3& lossyScale, Vec3& centerOut) const override;
    void ReadShapeInputs(ShapeInputs& out) const override;
    bool SameShapeInputs(const ShapeInputs& kept) const override;
};

}  // namespace engine
