// Nearest-hit ray casts and sphere sweeps, filtered by layer mask per collider and, unless asked
// otherwise, blind to triggers (Bullet's own ray callbacks would hit them).
//
// A ray meets a lone box (a static or trigger box collider, the courses' ground) by the exact
// slab test; every other shape goes through Bullet's own ray test. Either way a ray that starts
// inside a shape does not hit it.
//
// A sweep meets a lone box by the exact sphere-vs-rounded-box sweep (SphereBoxSweep.h), every other
// shape through Bullet's convex cast. Either way a sphere that starts touching or inside a shape
// hits it at distance 0 when it moves into it, and not at all when it moves out.
#include <algorithm>
#include <cmath>

#include "engine/physics/detail/BulletWorld.h"
#include "engine/physics/detail/SphereBoxSweep.h"

namespace engine::detail {

namespace {

// Bullet cannot cast to infinity; nothing in a course is this far away.
constexpr float MAX_QUERY_DISTANCE = 1e6f;

// A query is filtered twice. Object runs in the broadphase on the layer bits of the whole object,
// and Collider runs on each reported hit, because a compound body can hold colliders on different
// layers and pass the first test through a layer that was not the one struck.
struct QueryFilter {
    const PhysicsWorld::Impl* impl;
    uint32_t layerMask;
    bool hitTriggers;

    bool Object(const btBroadphaseProxy* proxy) const {
        auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        auto* rec = static_cast<const ObjectRec*>(obj->getUserPointer());
        if (!rec) return false;
        if (rec->trigger && !hitTriggers) return false;
        return (rec->layerBits & layerMask) != 0;
    }
    /// The collider a result belongs to, or 0 when its layer is outside the mask.
    ColliderId Collider(const btCollisionObject* obj, const btCollisionWorld::LocalShapeInfo* info) const {
        auto* rec = static_cast<const ObjectRec*>(obj->getUserPointer());
        // For a compound Bullet reports the child's index in m_triangleIndex; -1 stands for a hit
        // that carries no shape info.
        ColliderId id = impl->ColliderOf(*rec, info ? info->m_triangleIndex : -1);
        if (!id) return 0;
        // The `& 31` keeps the shift within the mask's width: with mask 0b101, a collider on layer
        // 2 gives 1 and is kept, while one on layer 1 gives 0 and is dropped.
        return (layerMask >> (impl->Collider(id).settings.layer & 31)) & 1u ? id : 0;
    }
};

struct RayCallback : btCollisionWorld::RayResultCallback {
    QueryFilter filter;
    btVector3 from, to;
    QueryHit hit;

    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Object(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        ColliderId id = filter.Collider(r.m_collisionObject, r.m_localShapeInfo);
        // Returning the unchanged fraction leaves the search range as it was, so a collider behind
        // a filtered one can still be found.
        if (!id || r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        btVector3 n = normalInWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        hit.collider = id;
        hit.normal = FromBt(n.normalized());
        hit.point = FromBt(from.lerp(to, r.m_hitFraction));
        return r.m_hitFraction;
    }
};

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    QueryFilter filter;
    QueryHit hit;

    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Object(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        ColliderId id = filter.Collider(r.m_hitCollisionObject, r.m_localShapeInfo);
        if (!id || r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        btVector3 n = normalInWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        hit.collider = id;
        hit.normal = FromBt(n.normalized());
        hit.point = FromBt(r.m_hitPointLocal);  // a world point, despite the name
        return r.m_hitFraction;
    }
};

/// The ray from `from` to `to` against a box of half extents `half` placed at `box`: the fraction
/// along the ray where it enters, and the face normal there (world space). False when the ray
/// misses, enters past its end, or starts inside.
bool RayBox(const btVector3& from, const btVector3& to, const btTransform& box, const btVector3& half,
            btScalar& fraction, btVector3& normal) {
    const btMatrix3x3& basis = box.getBasis();
    const btVector3 o = box.invXform(from);
    const btVector3 d = (to - from) * basis;  // into the box's axes
    btScalar enter = -BT_LARGE_FLOAT, exit = BT_LARGE_FLOAT;
    int enterAxis = -1;
    for (int a = 0; a < 3; ++a) {
        if (d[a] == 0) {
            if (o[a] < -half[a] || o[a] > half[a]) return false;
            continue;
        }
        const btScalar inv = btScalar(1) / d[a];
        btScalar t0 = (-half[a] - o[a]) * inv, t1 = (half[a] - o[a]) * inv;
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > enter) {
            enter = t0;
            enterAxis = a;
        }
        exit = std::min(exit, t1);
        if (enter > exit) return false;
    }
    // No entry face: the ray has no length. Entry before the start: it starts inside.
    if (enterAxis < 0 || enter < 0 || enter > 1) return false;
    btVector3 n(0, 0, 0);
    n[enterAxis] = d[enterAxis] > 0 ? btScalar(-1) : btScalar(1);
    fraction = enter;
    normal = basis * n;
    return true;
}

/// Points a broadphase walk along the segment from `from` to `to` (which has a length).
void AimWalk(btBroadphaseRayCallback& walk, const btVector3& from, const btVector3& to) {
    btVector3 dir = to - from;
    walk.m_lambda_max = dir.length();
    dir /= walk.m_lambda_max;
    for (int a = 0; a < 3; ++a) walk.m_rayDirectionInverse[a] = dir[a] == 0 ? BT_LARGE_FLOAT : 1 / dir[a];
    walk.m_signs[0] = walk.m_rayDirectionInverse[0] < 0;
    walk.m_signs[1] = walk.m_rayDirectionInverse[1] < 0;
    walk.m_signs[2] = walk.m_rayDirectionInverse[2] < 0;
}

/// Bullet's broadphase walk of a ray, with lone boxes answered by RayBox.
struct RayWalk : btBroadphaseRayCallback {
    RayCallback& cb;
    btTransform fromTrans, toTrans;

    RayWalk(RayCallback& c) : cb(c) {
        fromTrans.setIdentity();
        fromTrans.setOrigin(c.from);
        toTrans.setIdentity();
        toTrans.setOrigin(c.to);
        AimWalk(*this, c.from, c.to);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        if (cb.m_closestHitFraction == 0) return false;
        auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!cb.needsCollision(obj->getBroadphaseHandle())) return true;
        const btCollisionShape* shape = obj->getCollisionShape();
        if (shape->getShapeType() != BOX_SHAPE_PROXYTYPE) {
            btCollisionWorld::rayTestSingle(fromTrans, toTrans, obj, shape, obj->getWorldTransform(), cb);
            return true;
        }
        btScalar fraction;
        btVector3 normal;
        const auto* box = static_cast<const btBoxShape*>(shape);
        if (RayBox(cb.from, cb.to, obj->getWorldTransform(), box->getHalfExtentsWithMargin(), fraction, normal) &&
            fraction < cb.m_closestHitFraction) {
            btCollisionWorld::LocalRayResult r(obj, nullptr, normal, fraction);
            cb.addSingleResult(r, true);
        }
        return true;
    }
};

/// Bullet's broadphase walk of a sphere sweep (the segment, its boxes grown by the sphere's), with
/// lone boxes answered by SweepSphereBox.
struct SweepWalk : btBroadphaseRayCallback {
    SweepCallback& cb;
    const btSphereShape& sphere;
    btTransform fromTrans, toTrans;

    SweepWalk(SweepCallback& c, const btSphereShape& s, const btVector3& from, const btVector3& to)
        : cb(c), sphere(s), fromTrans(btQuaternion::getIdentity(), from), toTrans(btQuaternion::getIdentity(), to) {
        AimWalk(*this, from, to);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        if (cb.m_closestHitFraction == 0) return false;
        auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!cb.needsCollision(obj->getBroadphaseHandle())) return true;
        const btCollisionShape* shape = obj->getCollisionShape();
        if (shape->getShapeType() != BOX_SHAPE_PROXYTYPE) {
            btCollisionWorld::objectQuerySingle(&sphere, fromTrans, toTrans, obj, shape, obj->getWorldTransform(), cb,
                                                0);
            return true;
        }
        const auto* box = static_cast<const btBoxShape*>(shape);
        SphereBoxHit h;
        if (SweepSphereBox(fromTrans.getOrigin(), toTrans.getOrigin(), sphere.getRadius(), obj->getWorldTransform(),
                           box->getHalfExtentsWithoutMargin(), box->getMargin(), h) &&
            h.fraction < cb.m_closestHitFraction) {
            btCollisionWorld::LocalConvexResult r(obj, nullptr, h.normal, h.point, h.fraction);
            cb.addSingleResult(r, true);
        }
        return true;
    }
};

// Returns false when there is nothing to cast; the negated comparison also turns away a NaN
// distance. `maxDistance` is clamped in place because the callers build the end point from it and
// later scale the hit fraction by the same value.
bool PrepareCast(const Vec3& direction, float& maxDistance, Vec3& unit) {
    unit = Normalize(direction);
    if (unit == Vec3(0) || !(maxDistance > 0)) return false;
    maxDistance = std::min(maxDistance, MAX_QUERY_DISTANCE);
    return true;
}

}  // namespace

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t layerMask,
                           QueryTriggerInteraction triggers, QueryHit& hit) const {
    Vec3 unit;
    if (!PrepareCast(direction, maxDistance, unit)) return false;
    RayCallback cb;
    cb.filter = {m_impl.get(), layerMask, triggers == QueryTriggerInteraction::Collide};
    cb.from = ToBt(origin);
    cb.to = ToBt(origin + unit * maxDistance);
    RayWalk walk(cb);
    m_impl->world.getBroadphase()->rayTest(cb.from, cb.to, walk);
    if (!cb.hit.collider) return false;
    cb.hit.distance = cb.m_closestHitFraction * maxDistance;
    hit = cb.hit;
    return true;
}

bool PhysicsWorld::SphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                              uint32_t layerMask, QueryTriggerInteraction triggers, QueryHit& hit) const {
    Vec3 unit;
    if (!PrepareCast(direction, maxDistance, unit)) return false;
    btSphereShape sphere(std::max(radius, 1e-4f));
    SweepCallback cb;
    cb.filter = {m_impl.get(), layerMask, triggers == QueryTriggerInteraction::Collide};
    SweepWalk walk(cb, sphere, ToBt(origin), ToBt(origin + unit * maxDistance));
    btVector3 grownMin, grownMax;
    sphere.getAabb(btTransform::getIdentity(), grownMin, grownMax);
    m_impl->world.getBroadphase()->rayTest(walk.fromTrans.getOrigin(), walk.toTrans.getOrigin(), walk, grownMin,
                                           grownMax);
    if (!cb.hit.collider) return false;
    cb.hit.distance = cb.m_closestHitFraction * maxDistance;
    hit = cb.hit;
    return true;
}

}  // namespace engine::detail
