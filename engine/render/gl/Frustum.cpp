/*
 * Extracts six clip planes from a view-projection matrix and tests spheres against them, so passes
 * can skip meshes out of view. Spheres must be in the space the matrix transforms from;
 * TransformSphere() brings mesh-local ones to world space.
 */
#include "engine/render/gl/Frustum.h"

#include <algorithm>
#include <cmath>

namespace engine::gl {

Frustum::Frustum(const Mat4& m) {
    // Rows of the matrix (glm is column-major: m[column][row]).
    Vec4 row[4];
    for (int r = 0; r < 4; ++r) row[r] = Vec4(m[0][r], m[1][r], m[2][r], m[3][r]);
    for (int axis = 0; axis < 3; ++axis) {
        // The clip condition -w <= x becomes row3 + row0 >= 0. For an identity matrix this plane
        // is (1, 0, 0, 1).
        m_planes[axis * 2] = row[3] + row[axis];
        m_planes[axis * 2 + 1] = row[3] - row[axis];
    }
    for (Vec4& p : m_planes) {
        // Unit normals make the plane value a true distance, comparable with a radius.
        const float length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        if (length > 0) p /= length;
    }
}

bool Frustum::Intersects(Vec3 c, float radius) const {
    for (const Vec4& p : m_planes) {
        if (p.x * c.x + p.y * c.y + p.z * c.z + p.w < -radius) return false;
    }
    return true;
}

bool Frustum::IntersectsSweep(Vec3 a, Vec3 b, float radius) const {
    for (const Vec4& p : m_planes) {
        const float da = p.x * a.x + p.y * a.y + p.z * a.z + p.w;
        const float db = p.x * b.x + p.y * b.y + p.z * b.z + p.w;
        // Distance varies linearly between the ends, so everything between them is outside too.
        if (da < -radius && db < -radius) return false;
    }
    return true;
}

BoundingSphere TransformSphere(const BoundingSphere& local, const Mat4& model) {
    const Vec3 center = Vec3(model * Vec4(local.center, 1.0f));
    // The largest axis scale is used: scales 1, 2, 3 turn radius 0.5 into 1.5.
    const float scale = std::sqrt(
        std::max({glm::dot(Vec3(model[0]), Vec3(model[0])), glm::dot(Vec3(model[1]), Vec3(model[1])),
                  glm::dot(Vec3(model[2]), Vec3(model[2]))}));
    return {center, local.radius * scale};
}

}  // namespace engine::gl
