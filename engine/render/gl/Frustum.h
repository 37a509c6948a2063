// Private to engine/render: the six clip planes of a view-projection matrix, to skip objects
// whose bounding sphere lies wholly outside what a pass draws.
#pragma once

#include "engine/math/Math.h"

namespace engine::gl {

class Frustum {
public:
    /// Planes of the clip volume -w <= x, y, z <= w of `viewProjection` (GL clip space).
    explicit Frustum(const Mat4& viewProjection);
    /// False only when the sphere is entirely outside one of the planes (conservative).
    bool Intersects(Vec3 center, float radius) const;
    /// The same for a sphere swept from `from` to `to` (a capsule): false only when both ends
    /// lie entirely outside one plane.
    bool IntersectsSweep(Vec3 from, Vec3 to, float radius) const;

private:
    Vec4 m_planes[6];  // xyz inward normal (unit length), w offset
};

/// The bounding sphere of a mesh under a model matrix: centre and radius in world units.
struct BoundingSphere {
    Vec3 center{0, 0, 0};
    float radius = 0;
};
BoundingSphere TransformSphere(const BoundingSphere& local, const Mat4& model);

}  // namespace engine::gl
