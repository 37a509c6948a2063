/*
 * Finds the contact between a Bullet capsule and a box by treating the capsule as a core segment
 * with a radius and measuring its distance to the box in double precision. CapsuleBoxFunctions
 * registers one creator for each order of the pair, keeping the configuration's own creators as a
 * fallback. The algorithm they create works in the box's frame, takes the closest points from
 * ClosestSegmentBox and turns them into at most one new world contact per call. When the segment
 * comes too near the box's core, it passes the pair to a fallback algorithm that writes to the
 * same manifold.
 */
#include "engine/physics/detail/CapsuleBoxAlgorithm.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace engine::detail {

// The box is centred on the origin, and `t` runs from 0 at `a` to 1 at `b`. The segment is cut
// where it crosses the planes of the box's faces, each piece is minimised exactly, and the best is
// kept. From (-3, 2, 0) to (3, 2, 0) with half extents of 1, the cuts are 0, 1/3, 2/3 and 1; the
// first piece gives t = 1/3 with squared distance 1, and later pieces don't beat it.
SegmentBoxClosest ClosestSegmentBox(const double a[3], const double b[3], const double half[3]) {
    const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    // Where a coordinate crosses a slab bound, inside (0, 1), in order. The squared distance
    // is one quadratic between two of them.
    double cuts[8];
    int n = 0;
    cuts[n++] = 0;
    for (int i = 0; i < 3; ++i) {
        // A coordinate that doesn't change crosses no bound, and dividing by it would be
        // meaningless. A segment of zero length thus stays one piece.
        if (d[i] == 0) continue;
        for (double bound : {-half[i], half[i]}) {
            const double t = (bound - a[i]) / d[i];
            if (!(t > 0 && t < 1)) continue;
            int k = n++;  // kept in order as they come: at most six
            // The leading 0 stops this shift, since every `t` that gets here is greater than 0.
            for (; cuts[k - 1] > t; --k) cuts[k] = cuts[k - 1];
            cuts[k] = t;
        }
    }
    cuts[n++] = 1;

    SegmentBoxClosest best;
    best.distance2 = HUGE_VAL;
    for (int k = 0; k + 1 < n; ++k) {
        const double lo = cuts[k], hi = cuts[k + 1];
        // No coordinate changes side within a piece, so the midpoint can tell the side for all of
        // it.
        const double mid = 0.5 * (lo + hi);
        // On this piece each coordinate stays below, inside or above its slab: the squared
        // distance is the sum over the outside ones of (a + t d - bound)^2.
        double slope = 0, curve = 0;
        for (int i = 0; i < 3; ++i) {
            const double s = a[i] + mid * d[i];
            const double bound = s > half[i] ? half[i] : s < -half[i] ? -half[i] : s;
            if (bound == s) continue;
            slope += d[i] * (a[i] - bound);
            curve += d[i] * d[i];
        }
        // Half the derivative of the squared distance is slope + t * curve, so the minimum lies at
        // -slope / curve, held to this piece. With a zero curve the distance is constant along the
        // piece and its start serves.
        const double t = curve > 0 ? std::clamp(-slope / curve, lo, hi) : lo;
        double p[3], q[3], dist2 = 0;
        for (int i = 0; i < 3; ++i) {
            p[i] = a[i] + t * d[i];
            q[i] = std::clamp(p[i], -half[i], half[i]);
            dist2 += (p[i] - q[i]) * (p[i] - q[i]);
        }
        // Strictly less, so on a tie the earlier piece stays.
        if (dist2 < best.distance2) {
            best.t = t;
            best.distance2 = dist2;
            for (int i = 0; i < 3; ++i) {
                best.onSegment[i] = p[i];
                best.onBox[i] = q[i];
            }
            if (dist2 == 0) break;
        }
    }
    return best;
}

btCollisionAlgorithm* CapsuleBoxAlgorithm::CreateFunc::CreateCollisionAlgorithm(
    btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
    const btCollisionObjectWrapper* body1) {
    // The memory comes from the dispatcher, hence the placement new here and the explicit
    // destructor call and freeCollisionAlgorithm for `m_deep`.
    void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(CapsuleBoxAlgorithm));
    return new (mem) CapsuleBoxAlgorithm(ci, body0, body1, m_swapped, deep);
}

CapsuleBoxAlgorithm::CapsuleBoxAlgorithm(const btCollisionAlgorithmConstructionInfo& ci,
                                         const btCollisionObjectWrapper* body0,
                                         const btCollisionObjectWrapper* body1, bool swapped,
                                         btCollisionAlgorithmCreateFunc* deep)
    : btActivatingCollisionAlgorithm(ci, body0, body1),
      m_manifold(ci.m_manifold),
      m_swapped(swapped),
      m_deepFunc(deep) {
    const btCollisionObject* first = body0->getCollisionObject();
    const btCollisionObject* second = body1->getCollisionObject();
    // A manifold handed in is used but not owned. Otherwise one is requested only if the two
    // objects should collide; without one, processCollision does nothing.
    if (!m_manifold && m_dispatcher->needsCollision(first, second)) {
        m_manifold = m_dispatcher->getNewManifold(first, second);
        m_ownManifold = true;
    }
}

CapsuleBoxAlgorithm::~CapsuleBoxAlgorithm() {
    // The fallback goes first, because it was given the manifold released below.
    if (m_deep) {
        m_deep->~btCollisionAlgorithm();
        m_dispatcher->freeCollisionAlgorithm(m_deep);
    }
    if (m_ownManifold && m_manifold) m_dispatcher->releaseManifold(m_manifold);
}

void CapsuleBoxAlgorithm::processCollision(const btCollisionObjectWrapper* body0,
                                           const btCollisionObjectWrapper* body1,
                                           const btDispatcherInfo& info, btManifoldResult* out) {
    if (!m_manifold) return;
    out->setPersistentManifold(m_manifold);
    const btCollisionObjectWrapper* capsuleWrap = m_swapped ? body1 : body0;
    const btCollisionObjectWrapper* boxWrap = m_swapped ? body0 : body1;
    const auto* capsule = static_cast<const btCapsuleShape*>(capsuleWrap->getCollisionShape());
    const auto* box = static_cast<const btBoxShape*>(boxWrap->getCollisionShape());
    const btTransform& boxPose = boxWrap->getWorldTransform();
    const btTransform& capsulePose = capsuleWrap->getWorldTransform();
    const btMatrix3x3& boxBasis = boxPose.getBasis();
    const btMatrix3x3& capsuleBasis = capsulePose.getBasis();

    // The capsule's core segment in the box's frame, in double precision from Bullet's floats.
    const int up = capsule->getUpAxis();
    const double halfHeight = capsule->getHalfHeight();
    double rel[3], centre[3], along[3];
    for (int i = 0; i < 3; ++i)
        rel[i] = double(capsulePose.getOrigin()[i]) - double(boxPose.getOrigin()[i]);
    // Indexing the basis as [i][j] with the sum over i multiplies by its transpose, which turns
    // world vectors into the box's frame. Column `up` of the capsule's basis is its axis in the
    // world.
    for (int j = 0; j < 3; ++j) {
        centre[j] = 0;
        along[j] = 0;
        for (int i = 0; i < 3; ++i) {
            centre[j] += double(boxBasis[i][j]) * rel[i];
            along[j] += double(boxBasis[i][j]) * double(capsuleBasis[i][up]);
        }
        along[j] *= halfHeight;
    }
    const double a[3] = {centre[0] - along[0], centre[1] - along[1], centre[2] - along[2]};
    const double b[3] = {centre[0] + along[0], centre[1] + along[1], centre[2] + along[2]};
    // The distance is measured to the core without its margin, so the margin is added back in both
    // the depth and the surface point.
    const btVector3& core = box->getHalfExtentsWithoutMargin();
    const double half[3] = {core.x(), core.y(), core.z()};

    const SegmentBoxClosest closest = ClosestSegmentBox(a, b, half);
    const double distance = std::sqrt(closest.distance2);
    // The normal is the offset between the closest points divided by this distance, so it has no
    // usable direction as the distance nears zero.
    if (distance < DEEP) {
        // Made on first need and then kept for the life of this pair's algorithm.
        if (!m_deep) {
            btCollisionAlgorithmConstructionInfo ci;
            ci.m_dispatcher1 = m_dispatcher;
            ci.m_manifold = m_manifold;
            m_deep = m_deepFunc->CreateCollisionAlgorithm(ci, body0, body1);
        }
        m_deep->processCollision(body0, body1, info, out);
        if (m_ownManifold) out->refreshContactPoints();
        return;
    }

    const double margin = box->getMargin();
    // Negative means overlap: distance 0.5, radius 0.5 and margin 0.04 give -0.04. Slightly
    // separated points also pass the test below, up to the thresholds.
    const double depth = distance - double(capsule->getRadius()) - margin;
    if (depth <= double(m_manifold->getContactBreakingThreshold()) + double(out->m_closestPointDistanceThreshold)) {
        double normal[3], surface[3];
        for (int i = 0; i < 3; ++i) {
            normal[i] = (closest.onSegment[i] - closest.onBox[i]) / distance;
            surface[i] = closest.onBox[i] + normal[i] * margin;
        }
        // Back to the world: the normal turns with the box, the point also moves with it.
        btVector3 worldNormal, worldPoint;
        for (int i = 0; i < 3; ++i) {
            double n = 0, p = double(boxPose.getOrigin()[i]);
            for (int j = 0; j < 3; ++j) {
                n += double(boxBasis[i][j]) * normal[j];
                p += double(boxBasis[i][j]) * surface[j];
            }
            worldNormal[i] = btScalar(n);
            worldPoint[i] = btScalar(p);
        }
        // Bullet wants the point on the second body and the normal pointing from it to the first.
        // When the capsule is second, the normal flips and the point moves by `depth` from the
        // box's surface to the capsule's.
        if (!m_swapped)
            out->addContactPoint(worldNormal, worldPoint, btScalar(depth));
        else
            out->addContactPoint(-worldNormal, worldPoint + worldNormal * btScalar(depth), btScalar(depth));
    }
    if (m_ownManifold) out->refreshContactPoints();
}

CapsuleBoxFunctions::CapsuleBoxFunctions(btCollisionConfiguration& config, btCollisionDispatcher& dispatcher) {
    // A pool slot must hold any algorithm the dispatcher makes; past the pool it uses the heap.
    const btPoolAllocator* pool = config.getCollisionAlgorithmPool();
    // Returning here registers neither order, so the dispatcher keeps the creators it had for this
    // pair.
    if (pool && size_t(pool->getElementSize()) < sizeof(CapsuleBoxAlgorithm)) return;
    capsuleBox.deep = config.getCollisionAlgorithmCreateFunc(CAPSULE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE);
    boxCapsule.deep = config.getCollisionAlgorithmCreateFunc(BOX_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE);
    if (!capsuleBox.deep || !boxCapsule.deep) return;
    boxCapsule.m_swapped = true;
    // The dispatcher keeps these pointers, so this object must stay in place for as long as the
    // dispatcher makes algorithms.
    dispatcher.registerCollisionCreateFunc(CAPSULE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &capsuleBox);
    dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE, &boxCapsule);
    registered = true;
}

}  // namespace engine::detail
