#include "engine/render/gl/ShadowFit.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine::gl {
namespace {

// The corners of a -1..1 clip cube (or a box spanning zLow..zHigh) in index order: bit 0 is x,
// bit 1 y, bit 2 z.
Vec4 CubeCorner(int i, float zLow, float zHigh) {
    return Vec4((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? zHigh : zLow, 1.0f);
}

// The twelve edges of a box whose corners are numbered as above.
constexpr int kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                               {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

Vec3 Project(const Mat4& m, Vec3 p) {
    const Vec4 c = m * Vec4(p, 1.0f);
    return Vec3(c) / c.w;
}

// Clips the segment t in [0, 1] to where every linear function f(t) = a + (b - a) t stays >= 0;
// false when nothing of it remains.
bool ClipSegment(const float* a, const float* b, int count, float& t0, float& t1) {
    t0 = 0.0f;
    t1 = 1.0f;
    for (int i = 0; i < count; ++i) {
        if (a[i] < 0.0f && b[i] < 0.0f) return false;
        if (a[i] >= 0.0f && b[i] >= 0.0f) continue;
        const float t = a[i] / (a[i] - b[i]);
        if (a[i] < 0.0f) {
            t0 = std::max(t0, t);
        } else {
            t1 = std::min(t1, t);
        }
    }
    return t0 <= t1;
}

}  // namespace

ShadowFit::ShadowFit(const Mat4& light, const Mat4& camera, int gridSize)
    : m_light(light), m_gridSize(gridSize) {
    m_scale = Vec2(glm::length(Vec3(light[0][0], light[1][0], light[2][0])),
                   glm::length(Vec3(light[0][1], light[1][1], light[2][1])));
    // Lookups beyond the box's far side read as lit, but nearer than its near side they still
    // read the map: the box is open towards the light, so it is closed here below the nearest
    // point of the camera's view instead.
    const Mat4 cameraToWorld = glm::inverse(camera);
    Vec3 view[8];
    float zLow = -1.0f;
    for (int i = 0; i < 8; ++i) {
        const Vec4 w = cameraToWorld * CubeCorner(i, -1.0f, 1.0f);
        view[i] = Vec3(w) / w.w;
        zLow = std::min(zLow, Project(light, view[i]).z - 1.0f);
    }
    const Mat4 boxToWorld = glm::inverse(light);
    Vec3 box[8];
    for (int i = 0; i < 8; ++i) {
        const Vec4 w = boxToWorld * CubeCorner(i, zLow, 1.0f);
        box[i] = Vec3(w) / w.w;
    }

    // The corners of the overlap of two convex volumes are corners of one inside the other or
    // where an edge of one crosses a face of the other: the edges of each clipped to the other
    // end at exactly those points.
    std::vector<Vec3> points;
    auto inBox = [&](Vec3 world, float* f) {
        const Vec3 p = Project(light, world);
        f[0] = 1.0f + p.x;
        f[1] = 1.0f - p.x;
        f[2] = 1.0f + p.y;
        f[3] = 1.0f - p.y;
        f[4] = p.z - zLow;
        f[5] = 1.0f - p.z;
    };
    auto inView = [&](Vec3 world, float* f) {
        const Vec4 c = camera * Vec4(world, 1.0f);
        f[0] = c.w + c.x;
        f[1] = c.w - c.x;
        f[2] = c.w + c.y;
        f[3] = c.w - c.y;
        f[4] = c.w + c.z;
        f[5] = c.w - c.z;
    };
    // Both are linear along a segment (the light's projection is affine, the camera's clip
    // coordinates are linear before the divide), so one clip per edge finds the crossings.
    auto clipEdges = [&](const Vec3* corners, auto&& inside) {
        for (const auto& e : kEdges) {
            float fa[6], fb[6], t0 = 0, t1 = 0;
            inside(corners[e[0]], fa);
            inside(corners[e[1]], fb);
            if (!ClipSegment(fa, fb, 6, t0, t1)) continue;
            const Vec3 d = corners[e[1]] - corners[e[0]];
            points.push_back(corners[e[0]] + d * t0);
            points.push_back(corners[e[0]] + d * t1);
        }
    };
    clipEdges(view, inBox);
    clipEdges(box, inView);
    for (const Vec3& world : points) {
        const Vec2 p(Project(light, world));
        m_viewMin = m_viewInBox ? glm::min(m_viewMin, p) : p;
        m_viewMax = m_viewInBox ? glm::max(m_viewMax, p) : p;
        m_viewInBox = true;
    }
}

void ShadowFit::AddReceiver(const BoundingSphere& b) {
    const Vec3 c = Project(m_light, b.center);
    const Vec2 half = m_scale * b.radius;
    const Vec2 lo = Vec2(c) - half, hi = Vec2(c) + half;
    m_receiverMin = m_hasReceivers ? glm::min(m_receiverMin, lo) : lo;
    m_receiverMax = m_hasReceivers ? glm::max(m_receiverMax, hi) : hi;
    m_hasReceivers = true;
}

TexelRect ShadowFit::Rect(int margin) const {
    if (!m_viewInBox || !m_hasReceivers) return {};
    const Vec2 lo = glm::max(m_viewMin, m_receiverMin), hi = glm::min(m_viewMax, m_receiverMax);
    if (lo.x > hi.x || lo.y > hi.y) return {};
    const float n = static_cast<float>(m_gridSize);
    auto texel = [&](float ndc, bool up) {
        const float t = (ndc * 0.5f + 0.5f) * n;
        const float whole =
            up ? std::ceil(t) + static_cast<float>(margin) : std::floor(t) - static_cast<float>(margin);
        return static_cast<int>(std::clamp(whole, 0.0f, n));
    };
    TexelRect r{texel(lo.x, false), texel(lo.y, false), texel(hi.x, true), texel(hi.y, true)};
    return r.Empty() ? TexelRect{} : r;
}

}  // namespace engine::gl
