// Private to engine/physics: the contact between a capsule and a box, worked out exactly.
//
// A capsule is a segment (its core) grown by its radius; a box is a smaller box (its core, the
// half extents less the box's margin) grown by that margin. While the cores are apart, the
// closest points of the segment and the core box give the contact: the normal runs from the box
// point to the segment point, the depth is their distance less the radius and the margin, the
// point sits on the box's rounded surface. That is what Bullet's convex-convex algorithm finds
// for the pair too, but it pays for three solvers a call to get there (a capsule's margin is its
// whole radius, so every resting racer looks "intersecting" to its first pass). When the
// segment touches or enters the core box the pair is handed to Bullet's own algorithm, so such
// deep contacts are exactly what they were.
//
// Contacts are reported the way Bullet's convex-convex algorithm reports them for the same
// pair in the same order: normal on the second object, pointing at the first, point on the
// second. One point a call; the persistent manifold gathers and drops points over steps.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <LinearMath/btPoolAllocator.h>

namespace engine::detail {

/// The closest points of a segment a + t (b - a), t in [0, 1], and the box [-half, half], all in
/// the box's frame. Exact: the squared distance is a convex piecewise quadratic in t whose pieces
/// end where a coordinate crosses a face's plane, each minimised in closed form.
struct SegmentBoxClosest {
    double t = 0;
    double onSegment[3] = {};
    double onBox[3] = {};
    double distance2 = 0;
};
SegmentBoxClosest ClosestSegmentBox(const double a[3], const double b[3], const double half[3]);

class CapsuleBoxAlgorithm : public btActivatingCollisionAlgorithm {
public:
    /// Makes the algorithm for (capsule, box), or for (box, capsule) when `swapped`. `deep` is
    /// the configuration's own create function for the pair, used for deep contacts.
    struct CreateFunc : public btCollisionAlgorithmCreateFunc {
        btCollisionAlgorithmCreateFunc* deep = nullptr;
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                       const btCollisionObjectWrapper* body0,
                                                       const btCollisionObjectWrapper* body1) override;
    };

    CapsuleBoxAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
                        const btCollisionObjectWrapper* body1, bool swapped, btCollisionAlgorithmCreateFunc* deep);
    ~CapsuleBoxAlgorithm() override;
    CapsuleBoxAlgorithm(const CapsuleBoxAlgorithm&) = delete;
    CapsuleBoxAlgorithm& operator=(const CapsuleBoxAlgorithm&) = delete;

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                          const btDispatcherInfo& info, btManifoldResult* out) override;
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1;
    }
    void getAllContactManifolds(btManifoldArray& manifolds) override {
        if (m_manifold && m_ownManifold) manifolds.push_back(m_manifold);
    }

    /// Below this distance between the cores (metres) the contact counts as deep.
    static constexpr double DEEP = 1e-4;

private:
    btPersistentManifold* m_manifold = nullptr;
    bool m_ownManifold = false;
    bool m_swapped = false;
    btCollisionAlgorithmCreateFunc* m_deepFunc = nullptr;
    btCollisionAlgorithm* m_deep = nullptr;  ///< made the first time a contact is deep
};

/// The algorithm's create functions for both orders, registered with the dispatcher on
/// construction. The dispatcher keeps Bullet's own algorithm when its pool's slots are too small
/// for this one (a pool slot must hold any algorithm it hands out). Must outlive the pairs the
/// dispatcher makes with them.
struct CapsuleBoxFunctions {
    CapsuleBoxAlgorithm::CreateFunc capsuleBox;
    CapsuleBoxAlgorithm::CreateFunc boxCapsule;
    bool registered = false;

    CapsuleBoxFunctions(btCollisionConfiguration& config, btCollisionDispatcher& dispatcher);
};

}  // namespace engine::detail
