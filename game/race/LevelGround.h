// The ground of a level as a racer's feet meet it: the solid boxes on the Ground layer (rotation
// and scale included), where a vertical line meets them, and where they lie along a lane. The
// level check's rules measure with these; nothing here judges a level.
#pragma once

#include <vector>

#include "engine/math/Math.h"

namespace engine {
class BoxCollider;
class SceneObject;
}  // namespace engine

namespace level_ground {

// A solid box on the Ground layer, with its maps to and from its local axes.
struct GroundBox {
    const engine::BoxCollider* box;
    engine::Mat4 worldToLocal;
    engine::Mat4 localToWorld;
};

/// The enabled, solid box colliders under `level` (active objects) on `groundLayer`.
std::vector<GroundBox> GroundBoxes(const engine::SceneObject& level, int groundLayer);

/// Where the vertical line through (x, z) enters (`top`) and leaves (`bottom`) a ground box
/// between the heights `high` and `low`; false when it misses the box there.
bool VerticalSpan(const GroundBox& g, float x, float z, float high, float low, float& top, float& bottom);

/// Where a vertical line through `p` enters the top of a ground box, within `range` above or
/// below p.y; NaN when no box lies under it.
float GroundTop(const std::vector<GroundBox>& boxes, engine::Vec3 p, float range);

/// The z range over which a box lies under the vertical plane x = `x` (where its outline, seen
/// from above, meets that line); false when it lies beside it.
bool FootprintAlong(const GroundBox& g, float x, float& zMin, float& zMax);

/// The world-axis bounds of a box collider (rotation and scale included).
void WorldBounds(const engine::BoxCollider& box, engine::Vec3& lo, engine::Vec3& hi);

}  // namespace level_ground
