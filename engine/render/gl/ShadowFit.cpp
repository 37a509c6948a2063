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
    : m_light(light), m_camera(camera), m_gridSize(gridSize) {
    m_scale = Vec3(glm::length(Vec3(light[0][0], light[1][0], light[2][0])),
                   glm::length(Vec3(light[0][1], light[1][1], light[2][1])),
                   glm::length(Vec3(light[0][2], light[1][2], light[2][2])));
}

void ShadowFit::FitView(float zLow, float zHigh) {
    m_viewInBox = false;
    if (zLow > zHigh) return;
    const Mat4 cameraToWorld = glm::inverse(m_camera);
    const Mat4 boxToWorld = glm::inverse(m_light);
    Vec3 view[8], box[8];
    for (int i = 0; i < 8; ++i) {
        const Vec4 v = cameraToWorld * CubeCorner(i, -1.0f, 1.0f);
        view[i] = Vec3(v) / v.w;
        const Vec4 b = boxToWorld * CubeCorner(i, zLow, zHigh);
        box[i] = Vec3(b) / b.w;
    }

    // The corners of the overlap of two convex volumes are corners of one inside the other or
    // where an edge of one crosses a face of the other: the edges of each clipped to the other
    // end at exactly those points.
    std::vector<Vec3> points;
    auto inBox = [&](Vec3 world, float* f) {
        const Vec3 p = Project(m_light, world);
        f[0] = 1.0f + p.x;
        f[1] = 1.0f - p.x;
        f[2] = 1.0f + p.y;
        f[3] = 1.0f - p.y;
        f[4] = p.z - zLow;
        f[5] = zHigh - p.z;
    };
    auto inView = [&](Vec3 world, float* f) {
        const Vec4 c = m_camera * Vec4(world, 1.0f);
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
        const Vec2 p(Project(m_light, world));
        m_viewMin = m_viewInBox ? glm::min(m_viewMin, p) : p;
        m_viewMax = m_viewInBox ? glm::max(m_viewMax, p) : p;
        m_viewInBox = true;
    }
}

void ShadowFit::AddReceiver(const BoundingSphere& b) {
    const Vec3 c = Project(m_light, b.center);
    const Vec3 half = m_scale * b.radius;
    const Vec3 lo = c - half, hi = c + half;
    m_receiverMin = m_hasReceivers ? glm::min(m_receiverMin, lo) : lo;
    m_receiverMax = m_hasReceivers ? glm::max(m_receiverMax, hi) : hi;
    m_hasReceivers = true;
}

TexelRect ShadowFit::Rect(int margin) {
    if (!m_hasReceivers) return {};
    // Lookups are made on receivers only, so only the view's slice between the nearest and the
    // deepest of them along the light counts (and beyond the box's far side they read as lit;
    // towards the light the box is open: lookups there still read the map).
    FitView(m_receiverMin.z, std::min(1.0f, m_receiverMax.z));
    if (!m_viewInBox) return {};
    const Vec2 lo = glm::max(m_viewMin, Vec2(m_receiverMin)), hi = glm::min(m_viewMax, Vec2(m_receiverMax));
    if (lo.x > hi.x || lo.y > hi.y) return {};
    const float n = static_cast<float>(m_gridSize);
    auto texel = [&](float ndc, bool up) {
        const float t = (ndc * 0.5f + 0.5f) * n;
        const float m = static_cast<float>(margin);
        return static_cast<int>(std::clamp(up ? std::ceil(t) + m : std::floor(t) - m, 0.0f, n));
    };
    TexelRect r{texel(lo.x, false), texel(lo.y, false), texel(hi.x, true), texel(hi.y, true)};
    return r.Empty() ? TexelRect{} : r;
}

}  // namespace engine::gl
