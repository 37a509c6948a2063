// Private to engine/physics: a sphere swept along a segment against a box as the physics sees it
// (a core box grown on every side by the shape's margin, so its edges and corners are rounded).
// The sphere's centre meets the core box grown by radius + margin: faces as slabs, edges as
// cylinders, corners as spheres. Exact up to rounding; no iteration, no tolerance.
#pragma once

#include <LinearMath/btTransform.h>

namespace engine::detail {

struct SphereBoxHit {
    btScalar fraction = 0;  ///< how far along the sweep the sphere first touches the box, 0..1
    btVector3 normal;       ///< world space, from the box towards the sphere's centre
    btVector3 point;        ///< world space, on the box's (rounded) surface
};

/// The sphere of `radius` moved from `from` to `to` (world points) against the box placed at `box`
/// with core half extents `core` and rounding `margin`. A sphere that starts touching or
/// overlapping the box hits it at fraction 0 if it moves into it (the normal is then the way out
/// nearest its centre: away from the core, or through the core's nearest face when the centre is
/// inside it), and not at all if it moves out of it or along it. Values that are not finite miss.
bool SweepSphereBox(const btVector3& from, const btVector3& to, btScalar radius, const btTransform& box,
                    const btVector3& core, btScalar margin, SphereBoxHit& hit);

}  // namespace engine::detail
