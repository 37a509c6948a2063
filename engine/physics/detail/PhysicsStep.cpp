// One step of the world, and the touching-pair diff that turns Bullet's manifolds into
// enter / stay / exit records.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/physics/detail/BulletWorld.h"

namespace engine::detail {

namespace {

btScalar DampingFor(float drag, float dt) {
    if (drag <= 0 || dt <= 0) return 0;
    // Bullet damps with v *= (1 - c)^dt; this c gives v *= 1 / (1 + drag * dt) for the step.
    return btScalar(1) - std::pow(btScalar(1) + drag * dt, btScalar(-1) / dt);
}

}  // namespace

const std::vector<ContactEvent>& PhysicsWorld::Step(float dt) {
    Impl& w = *m_impl;
    for (auto& [id, b] : w.bodies) {
        btRigidBody& rb = *b->rb;
        b->preStepVelocity = rb.getLinearVelocity();
        b->preStepTransform = rb.getWorldTransform();
        b->activeBeforeStep = rb.isActive();
        const BodySettings& s = b->settings;
        if (s.type == BodyType::Dynamic &&
            (s.drag != b->dampedDrag || s.angularDrag != b->dampedAngularDrag || dt != b->dampedStep)) {
            rb.setDamping(DampingFor(s.drag, dt), DampingFor(s.angularDrag, dt));
            b->dampedDrag = s.drag;
            b->dampedAngularDrag = s.angularDrag;
            b->dampedStep = dt;
        }
        w.SyncTriggers(*b);
    }
    // No sub-steps: exactly one internal step of dt, so a force acts over exactly this step.
    w.world.stepSimulation(dt, 0, dt);
    for (auto& [id, b] : w.bodies) {
        w.ClampFastMotion(*b);
        w.SyncTriggers(*b);
    }

    w.CollectTouching();
    w.Diff();
    // The handlers of these events may remove bodies those contacts still point at.
    w.world.ReleasePredictiveContacts();
    return w.events;
}

namespace {

// Like Bullet's own CCD callback: skip ourselves, non-responding objects, filtered pairs and
// surfaces we move away from.
struct CcdCallback : btCollisionWorld::ClosestConvexResultCallback {
    const PhysicsWorld::Impl* impl;
    const btRigidBody* self;
    btVector3 motion;

    CcdCallback(const PhysicsWorld::Impl* i, const btRigidBody* s, const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to), impl(i), self(s), motion(to - from) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (other == self || !other->hasContactResponse()) return false;
        auto* a = static_cast<const ObjectRec*>(self->getUserPointer());
        auto* b = static_cast<const ObjectRec*>(other->getUserPointer());
        return a && b && impl->ShouldPair(*a, *b);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        btVector3 n = normalInWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (n.dot(motion) >= 0) return 1;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }
};

}  // namespace

// Bullet's own CCD skips compound bodies, so the same clamp is done here for them: a body that moved further
// than its threshold in this step is swept with a sphere that sits inside it, and put back where that sphere
// first met something. The next step's contacts then stop it at the wall instead of behind it. A body of one
// convex shape is swept by Bullet itself (before contacts are made and again as it moves), with the same
// sphere from the same centre: a third sweep here would only find what those two already stopped it at.
void PhysicsWorld::Impl::ClampFastMotion(BodyRec& b) {
    btRigidBody& rb = *b.rb;
    btScalar threshold = rb.getCcdMotionThreshold();
    if (threshold <= 0 || b.solids.empty() || !rb.isActive()) return;
    if (!rb.getCollisionShape()->isCompound() && rb.getCollisionShape()->isConvex() &&
        world.getDispatchInfo().m_useContinuous)
        return;
    // The first collider's centre, in the body frame.
    const bool compound = rb.getCollisionShape()->isCompound();
    btVector3 local = compound ? b.compound->getChildTransform(0).getOrigin() : btVector3(0, 0, 0);
    btVector3 from = b.preStepTransform * local, to = rb.getWorldTransform() * local;
    if ((to - from).length2() <= threshold * threshold) return;
    btSphereShape sphere(rb.getCcdSweptSphereRadius());
    CcdCallback cb(this, &rb, from, to);
    world.convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                          btTransform(btQuaternion::getIdentity(), to), cb);
    if (!cb.hasHit()) return;
    btTransform t = rb.getWorldTransform();
    t.setOrigin(b.preStepTransform.getOrigin().lerp(t.getOrigin(), cb.m_closestHitFraction));
    rb.setWorldTransform(t);
    rb.setInterpolationWorldTransform(t);
    world.updateSingleAabb(&rb);
}

// A pair starts touching with a point at or inside zero distance, and keeps touching while a
// point stays within STAY_DISTANCE. Resting and sliding contact hovers around zero (a step of
// gravity is 4 mm at the default step), and without this margin it would flicker exit / enter.
constexpr btScalar STAY_DISTANCE = 0.01f;

namespace {

uint64_t KeyOf(ColliderId a, ColliderId b) {
    return uint64_t(a) << 32 | b;
}
ColliderId FirstOf(uint64_t key) {
    return ColliderId(key >> 32);
}
ColliderId SecondOf(uint64_t key) {
    return ColliderId(key & 0xffffffffu);
}

constexpr ColliderId PER_CHILD = 0xffffffffu;

/// The collider every contact with this object belongs to, or PER_CHILD for a compound body
/// (where it depends on the child hit). Matches Impl::ColliderOf.
ColliderId FixedCollider(const ObjectRec& o) {
    if (o.single) return o.single->id;
    if (!o.owner) return 0;
    if (o.owner->rb->getCollisionShape()->isCompound()) return PER_CHILD;
    return o.owner->solids.empty() ? 0 : o.owner->solids[0];
}

Vec3 PreStepVelocity(const ObjectRec& o) {
    return o.owner ? FromBt(o.owner->preStepVelocity) : Vec3(0);
}

}  // namespace

void PhysicsWorld::Impl::CollectTouching() {
    previous.swap(touching);
    touching.clear();
    groups.clear();
    points.clear();
    // One group per pair and manifold, in manifold order; merged per pair below.
    const int count = dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        // Many pairs only have overlapping bounds.
        const int n = std::min(m->getNumContacts(), MANIFOLD_CACHE_SIZE);
        if (n == 0) continue;
        auto* o0 = static_cast<const ObjectRec*>(m->getBody0()->getUserPointer());
        auto* o1 = static_cast<const ObjectRec*>(m->getBody1()->getUserPointer());
        if (!o0 || !o1) continue;
        const ColliderId fixed0 = FixedCollider(*o0), fixed1 = FixedCollider(*o1);
        const size_t firstOfManifold = groups.size();
        size_t groupOf[MANIFOLD_CACHE_SIZE];
        for (int j = 0; j < n; ++j) {
            groupOf[j] = SIZE_MAX;
            const btManifoldPoint& p = m->getContactPoint(j);
            if (p.getDistance() > STAY_DISTANCE) continue;
            const ColliderId c0 = fixed0 != PER_CHILD ? fixed0 : ColliderOf(*o0, p.m_index0);
            const ColliderId c1 = fixed1 != PER_CHILD ? fixed1 : ColliderOf(*o1, p.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            const bool swapped = c0 > c1;
            const uint64_t key = swapped ? KeyOf(c1, c0) : KeyOf(c0, c1);
            size_t at = firstOfManifold;
            while (at < groups.size() && groups[at].key != key) ++at;
            if (at == groups.size()) {
                Touch& t = groups.emplace_back();
                t.key = key;
                t.trigger = o0->trigger || o1->trigger;
                t.known = swapped;  // for now: whether this manifold sees the pair as (b, a)
                const Vec3 v0 = PreStepVelocity(*o0), v1 = PreStepVelocity(*o1);
                t.relativeVelocity = swapped ? v0 - v1 : v1 - v0;
                t.closest = p.getDistance();
            }
            groups[at].closest = std::min(groups[at].closest, p.getDistance());
            groupOf[j] = at;
        }
        // Each group's points together, in the manifold's order.
        for (size_t g = firstOfManifold; g < groups.size(); ++g) {
            Touch& t = groups[g];
            t.first = uint32_t(points.size());
            if (!t.trigger)
                for (int j = 0; j < n; ++j) {
                    if (groupOf[j] != g) continue;
                    const btManifoldPoint& p = m->getContactPoint(j);
                    // Bullet's normal points from body 1 towards body 0; ours from b towards a.
                    const Vec3 normal = FromBt(p.m_normalWorldOnB);
                    const Vec3 point = (FromBt(p.getPositionWorldOnA()) + FromBt(p.getPositionWorldOnB())) * 0.5f;
                    points.push_back({point, t.known ? -normal : normal, float(p.getDistance())});
                }
            t.count = uint32_t(points.size()) - t.first;
        }
    }
    // A fixed order, whatever order Bullet keeps its manifolds in; a pair seen by several
    // manifolds keeps their order.
    // Bullet's manifolds mostly keep their places from step to step: the same keys in the same
    // order sort the same way as last time.
    bool sameGroups = groupKeys.size() == groups.size();
    for (size_t g = 0; sameGroups && g < groups.size(); ++g) sameGroups = groupKeys[g] == groups[g].key;
    if (!sameGroups) {
        groupKeys.clear();
        order.clear();
        for (size_t g = 0; g < groups.size(); ++g) {
            groupKeys.push_back(groups[g].key);
            order.push_back({groups[g].key, uint32_t(g)});
        }
        if (!std::is_sorted(order.begin(), order.end())) std::sort(order.begin(), order.end());
    }
    // One record per pair. Candidates within the margin only count for pairs that were already
    // touching.
    size_t before = 0;
    for (size_t i = 0; i < order.size();) {
        Touch t = groups[order[i].group];
        size_t end = i + 1;
        while (end < order.size() && order[end].key == t.key) ++end;
        if (end > i + 1) {
            // Several manifolds: their points one after another.
            const uint32_t first = uint32_t(points.size());
            for (size_t k = i; k < end; ++k) {
                const Touch& g = groups[order[k].group];
                t.closest = std::min(t.closest, g.closest);
                for (uint32_t q = 0; q < g.count; ++q) points.push_back(points[g.first + q]);
            }
            t.first = first;
            t.count = uint32_t(points.size()) - first;
        }
        i = end;
        while (before < previous.size() && previous[before].key < t.key) ++before;
        t.known = before < previous.size() && previous[before].key == t.key;
        if (t.closest <= 0 || t.known) touching.push_back(t);
    }
}

void PhysicsWorld::Impl::Diff() {
    events.clear();
    size_t now = 0;
    for (Touch& p : previous) {
        while (now < touching.size() && touching[now].key < p.key) ++now;
        p.known = now < touching.size() && touching[now].key == p.key;
    }
    auto add = [&](ContactPhase phase, const Touch& t) {
        ContactEvent& e = events.emplace_back();
        e.phase = phase;
        e.trigger = t.trigger;
        e.a = FirstOf(t.key);
        e.b = SecondOf(t.key);
        if (phase != ContactPhase::Exit) e.contacts = std::span<const ContactPoint>(points.data() + t.first, t.count);
        e.relativeVelocity = t.relativeVelocity;
    };
    // Trigger exits, enters, stays, then collision exits, enters, stays; each in key order.
    // Sorting the current pairs into the four enter / stay lists takes one walk.
    size_t counts[4] = {0, 0, 0, 0};
    auto bucket = [](const Touch& t) { return (t.trigger ? 0 : 2) + (t.known ? 1 : 0); };
    for (const Touch& t : touching) ++counts[bucket(t)];
    size_t starts[4] = {0, counts[0], counts[0] + counts[1], counts[0] + counts[1] + counts[2]};
    sorted.resize(touching.size());
    for (uint32_t i = 0; i < touching.size(); ++i) sorted[starts[bucket(touching[i])]++] = i;
    size_t from = 0;
    for (int kind = 0; kind < 2; ++kind) {
        const bool triggers = kind == 0;
        for (const Touch& p : previous)
            if (p.trigger == triggers && !p.known) add(ContactPhase::Exit, p);
        for (int k = 2 * kind; k < 2 * kind + 2; ++k) {
            const ContactPhase phase = k % 2 ? ContactPhase::Stay : ContactPhase::Enter;
            for (size_t end = from + counts[k]; from < end; ++from) add(phase, touching[sorted[from]]);
        }
    }
}

}  // namespace engine::detail
