// Nearest-hit ray casts and sphere sweeps, filtered by layer mask per collider and, unless asked
// otherwise, blind to triggers (Bullet's own ray callbacks would hit them).
#include <algorithm>
#include <cmath>

#include "engine/physics/detail/BulletWorld.h"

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
    m_impl->world.rayTest(cb.from, cb.to, cb);
    // On a miss the caller's `hit` keeps its old contents.
    if (!cb.hit.collider) return false;
    // The fraction runs along a segment of exactly maxDistance, since `unit` has length 1: 0.25 of
    // a 40 unit cast is a distance of 10.
    cb.hit.distance = cb.m_closestHitFraction * maxDistance;
    hit = cb.hit;
    return true;
}

bool PhysicsWorld::SphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                              uint32_t layerMask, QueryTriggerInteraction triggers, QueryHit& hit) const {
    Vec3 unit;
    if (!PrepareCast(direction, maxDistance, unit)) return false;
    // A zero or negative radius becomes a tiny sphere, so the sweep still has a convex shape to
    // move.
    btSphereShape sphere(std::max(radius, 1e-4f));
    SweepCallback cb;
    cb.filter = {m_impl.get(), layerMask, triggers == QueryTriggerInteraction::Collide};
    btTransform from(btQuaternion::getIdentity(), ToBt(origin));
    btTransform to(btQuaternion::getIdentity(), ToBt(origin + unit * maxDistance));
    m_impl->world.convexSweepTest(&sphere, from, to, cb);
    if (!cb.hit.collider) return false;
    // This is how far the sphere's centre travels before touching, not the distance from the
    // origin to hit.point.
    cb.hit.distance = cb.m_closestHitFraction * maxDistance;
    hit = cb.hit;
    return true;
}

}  // namespace engine::detail
