/*
 * Answers geometric questions about a level's ground from its box colliders: the height under a
 * point, the stretch of z a box covers at a given x, and a box's world bounds. GroundBoxes gathers
 * the colliders with their matrices once, and the height and footprint queries then work from
 * those entries, so a box moved afterwards needs a new list. WorldBounds takes a collider directly
 * and reads its transform at the call.
 */
#include "game/race/LevelGround.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"

using engine::SceneObject;
using engine::Vec3;

namespace level_ground {

std::vector<GroundBox> GroundBoxes(const SceneObject& level, int groundLayer) {
    std::vector<GroundBox> out;
    for (auto* box : level.GetComponentsInChildren<engine::BoxCollider>()) {
        const SceneObject& o = box->sceneObject();
        if (o.layer() != groundLayer || box->isTrigger() || !box->IsEnabled()) continue;
        out.push_back({box, o.transform().worldToLocalMatrix(), o.transform().localToWorldMatrix()});
    }
    return out;
}

bool VerticalSpan(const GroundBox& g, float x, float z, float high, float low, float& top, float& bottom) {
    const Vec3 o = Vec3(g.worldToLocal * engine::Vec4(x, high, z, 1));
    // With w = 0 the translation drops out. The direction is left unnormalised, so t still counts
    // world metres under a scaled transform.
    const Vec3 d = Vec3(g.worldToLocal * engine::Vec4(0, -1, 0, 0));
    const Vec3 lo = g.box->center() - g.box->size() * 0.5f, hi = g.box->center() + g.box->size() * 0.5f;
    float enter = -std::numeric_limits<float>::infinity(), leave = std::numeric_limits<float>::infinity();
    for (int axis = 0; axis < 3; ++axis) {
        // Parallel to this pair of faces, the line is either between them for its whole length or
        // misses the box; dividing would give no usable t.
        if (std::abs(d[axis]) < 1e-9f) {
            if (o[axis] < lo[axis] || o[axis] > hi[axis]) return false;
            continue;
        }
        float t0 = (lo[axis] - o[axis]) / d[axis], t1 = (hi[axis] - o[axis]) / d[axis];
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave) return false;
    }
    // The line is in world units (the map is affine), so t is the drop from `high`.
    const float length = high - low;
    // For an upright box from y = -1 to 0, with high = 5 and low = -5, enter is 5 and leave is 6,
    // giving top 0 and bottom -1. A box reaching past either end is cut off there.
    if (leave < 0 || enter > length) return false;
    top = high - std::max(enter, 0.0f);
    bottom = high - std::min(leave, length);
    return true;
}

float GroundTop(const std::vector<GroundBox>& boxes, Vec3 p, float range) {
    // NaN means no box lies under the point within range, so callers must test for it before using
    // the height.
    float best = std::numeric_limits<float>::quiet_NaN();
    for (const GroundBox& g : boxes) {
        float top = 0, bottom = 0;
        if (!VerticalSpan(g, p.x, p.z, p.y + range, p.y - range, top, bottom)) continue;
        if (std::isnan(best) || top > best) best = top;
    }
    return best;
}

// The outline is the convex hull of the eight corners, so the ends are where the line crosses the
// segments between them.
bool FootprintAlong(const GroundBox& g, float x, float& zMin, float& zMax) {
    Vec3 corners[8];
    const Vec3 half = g.box->size() * 0.5f;
    for (int i = 0; i < 8; ++i) {
        const Vec3 local = g.box->center() + Vec3(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y,
                                                i & 4 ? half.z : -half.z);
        corners[i] = Vec3(g.localToWorld * engine::Vec4(local, 1));
    }
    zMin = std::numeric_limits<float>::infinity();
    zMax = -std::numeric_limits<float>::infinity();
    // Starting j at i pairs each corner with itself, which does no harm: it passes the test below
    // only when it lies exactly at x.
    for (int i = 0; i < 8; ++i)
        for (int j = i; j < 8; ++j) {
            const Vec3 a = corners[i], b = corners[j];
            if ((a.x - x) * (b.x - x) > 0) continue;
            float za = a.z, zb = b.z;
            // Corners at (x 0, z 0) and (x 2, z 4) cross x = 0.5 at z = 1.
            if (a.x != b.x) za = zb = a.z + (x - a.x) / (b.x - a.x) * (b.z - a.z);
            zMin = std::min({zMin, za, zb});
            zMax = std::max({zMax, za, zb});
        }
    // With no crossing the limits keep their infinities, so this is false.
    return zMin <= zMax;
}

// All eight corners are transformed because rotation can make any of them the extreme one.
void WorldBounds(const engine::BoxCollider& box, Vec3& lo, Vec3& hi) {
    const engine::Mat4 m = box.sceneObject().transform().localToWorldMatrix();
    const Vec3 half = box.size() * 0.5f;
    lo = Vec3(std::numeric_limits<float>::infinity());
    hi = Vec3(-std::numeric_limits<float>::infinity());
    for (int i = 0; i < 8; ++i) {
        const Vec3 local = box.center() + Vec3(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y,
                                                i & 4 ? half.z : -half.z);
        const Vec3 w = Vec3(m * engine::Vec4(local, 1));
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
    }
}

}  // namespace level_ground
