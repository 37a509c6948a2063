// Nearest-hit ray casts and sphere sweeps, filtered by layer mask per collider and, unless asked
// otherwise, blind to triggers (Bullet's own ray callbacks would hit them).
//
// A ray meets a lone box (a static or trigger box collider, the courses' ground) by the exact
// slab test; every other shape goes through Bullet's own ray test. Either way a ray that starts
// inside a shape does not hit it.
#include <algorithm>
#include <cmath>

#include "engine/physics/detail/BulletWorld.h"

namespace engine::detail {

namespace {

// Bullet cannot cast to infinity; nothing in a course is this far away.
constexpr float MAX_QUERY_DISTANCE = 1e6f;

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
        ColliderId id = impl->ColliderOf(*rec, info ? info->m_triangleIndex : -1);
        if (!id) return 0;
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

/// Bullet's broadphase walk of a ray, with lone boxes answered by RayBox.
struct RayWalk : btBroadphaseRayCallback {
    RayCallback& cb;
    btTransform fromTrans, toTrans;

    RayWalk(RayCallback& c) : cb(c) {
        fromTrans.setIdentity();
        fromTrans.setOrigin(c.from);
        toTrans.setIdentity();
        toTrans.setOrigin(c.to);
        btVector3 dir = c.to - c.from;
        m_lambda_max = dir.length();
        dir /= m_lambda_max;
        for (int a = 0; a < 3; ++a) m_rayDirectionInverse[a] = dir[a] == 0 ? BT_LARGE_FLOAT : 1 / dir[a];
        m_signs[0] = m_rayDirectionInverse[0] < 0;
        m_signs[1] = m_rayDirectionInverse[1] < 0;
        m_signs[2] = m_rayDirectionInverse[2] < 0;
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
    btTransform from(btQuaternion::getIdentity(), ToBt(origin));
    btTransform to(btQuaternion::getIdentity(), ToBt(origin + unit * maxDistance));
    m_impl->world.convexSweepTest(&sphere, from, to, cb);
    if (!cb.hit.collider) return false;
    cb.hit.distance = cb.m_closestHitFraction * maxDistance;
    hit = cb.hit;
    return true;
}

}  // namespace engine::detail
