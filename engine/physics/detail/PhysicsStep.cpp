// One step of the world, and the touching-pair diff that turns Bullet's manifolds into
// enter / stay / exit records.
#include <algorithm>
#include <cmath>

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
        b->preStepVelocity = b->rb->getLinearVelocity();
        b->preStepTransform = b->rb->getWorldTransform();
        if (b->settings.type == BodyType::Dynamic)
            b->rb->setDamping(DampingFor(b->settings.drag, dt), DampingFor(b->settings.angularDrag, dt));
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

// Bullet's own CCD skips compound bodies, so the same clamp is done here for every body: a body that moved
// further than its threshold in this step is swept with a sphere that sits inside it, and put back where that
// sphere first met something. The next step's contacts then stop it at the wall instead of behind it.
void PhysicsWorld::Impl::ClampFastMotion(BodyRec& b) {
    btRigidBody& rb = *b.rb;
    btScalar threshold = rb.getCcdMotionThreshold();
    if (threshold <= 0 || b.solids.empty() || !rb.isActive()) return;
    // The first collider's centre, in the body frame.
    btVector3 local = rb.getCollisionShape()->isCompound() ? b.compound->getChildTransform(0).getOrigin()
                                                           : btVector3(0, 0, 0);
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

PhysicsWorld::Impl::Touch& PhysicsWorld::Impl::NewTouch() {
    if (spareTouches.empty()) return touching.emplace_back();
    touching.push_back(std::move(spareTouches.back()));
    spareTouches.pop_back();
    Touch& t = touching.back();
    t.points.clear();
    return t;
}

ContactEvent& PhysicsWorld::Impl::NewEvent() {
    if (spareEvents.empty()) return events.emplace_back();
    events.push_back(std::move(spareEvents.back()));
    spareEvents.pop_back();
    ContactEvent& e = events.back();
    e.contacts.clear();
    return e;
}

namespace {

using Key = std::pair<ColliderId, ColliderId>;
Key KeyOf(const PhysicsWorld::Impl::Touch& t) {
    return {t.a, t.b};
}

/// Moves the records past `size` to the spare list, so their buffers serve later steps.
template <class T>
void ShrinkInto(std::vector<T>& list, size_t size, std::vector<T>& spare) {
    for (size_t i = size; i < list.size(); ++i) spare.push_back(std::move(list[i]));
    list.resize(size);
}

/// For each element of `x`, whether `y` holds its key; both sorted by key, keys unique.
template <class X, class Y, class Out>
void MarkPresent(const std::vector<X>& x, const std::vector<Y>& y, Out& out) {
    out.assign(x.size(), 0);
    size_t j = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        const Key k = KeyOf(x[i]);
        while (j < y.size() && KeyOf(y[j]) < k) ++j;
        out[i] = j < y.size() && KeyOf(y[j]) == k;
    }
}

}  // namespace

void PhysicsWorld::Impl::CollectTouching() {
    previous.swap(touching);
    ShrinkInto(touching, 0, spareTouches);
    closest.clear();
    auto velocityOf = [&](ColliderId c) {
        const ColliderRec& rec = Collider(c);
        return rec.settings.body ? FromBt(Body(rec.settings.body).preStepVelocity) : Vec3(0);
    };
    // One record per pair and manifold, in manifold order; merged per pair below.
    int count = dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        auto* o0 = static_cast<const ObjectRec*>(m->getBody0()->getUserPointer());
        auto* o1 = static_cast<const ObjectRec*>(m->getBody1()->getUserPointer());
        if (!o0 || !o1) continue;
        const size_t firstOfManifold = touching.size();
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            if (p.getDistance() > STAY_DISTANCE) continue;
            ColliderId c0 = ColliderOf(*o0, p.m_index0);
            ColliderId c1 = ColliderOf(*o1, p.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            // Bullet's normal points from body 1 towards body 0; ours from b towards a.
            Vec3 normal = FromBt(p.m_normalWorldOnB);
            bool swapped = c0 > c1;
            ColliderId a = swapped ? c1 : c0, b = swapped ? c0 : c1;
            if (swapped) normal = -normal;
            size_t at = firstOfManifold;
            while (at < touching.size() && (touching[at].a != a || touching[at].b != b)) ++at;
            if (at == touching.size()) {
                Touch& t = NewTouch();
                t.a = a;
                t.b = b;
                t.trigger = o0->trigger || o1->trigger;
                t.relativeVelocity = velocityOf(b) - velocityOf(a);
                closest.push_back(p.getDistance());
            }
            closest[at] = std::min(closest[at], p.getDistance());
            Touch& t = touching[at];
            if (!t.trigger) {
                Vec3 point = (FromBt(p.getPositionWorldOnA()) + FromBt(p.getPositionWorldOnB())) * 0.5f;
                t.points.push_back({point, normal, float(p.getDistance())});
            }
        }
    }
    // A fixed order, whatever order Bullet keeps its manifolds in (insertion sort: the order
    // barely changes from step to step, and the closest distances travel with their pairs).
    for (size_t i = 1; i < touching.size(); ++i)
        for (size_t j = i; j > 0 && KeyOf(touching[j]) < KeyOf(touching[j - 1]); --j) {
            std::swap(touching[j], touching[j - 1]);
            std::swap(closest[j], closest[j - 1]);
        }
    // The same pair from several manifolds: one record, points in manifold order.
    size_t kept = 0;
    for (size_t i = 0; i < touching.size(); ++i) {
        if (kept > 0 && KeyOf(touching[kept - 1]) == KeyOf(touching[i])) {
            Touch& into = touching[kept - 1];
            into.points.insert(into.points.end(), touching[i].points.begin(), touching[i].points.end());
            closest[kept - 1] = std::min(closest[kept - 1], closest[i]);
            continue;
        }
        if (kept != i) {
            std::swap(touching[kept], touching[i]);
            closest[kept] = closest[i];
        }
        ++kept;
    }
    ShrinkInto(touching, kept, spareTouches);
    // Candidates within the margin only count for pairs that were already touching.
    MarkPresent(touching, previous, wasTouching);
    kept = 0;
    for (size_t i = 0; i < touching.size(); ++i)
        if (closest[i] <= 0 || wasTouching[i]) {
            if (kept != i) std::swap(touching[kept], touching[i]);
            ++kept;
        }
    ShrinkInto(touching, kept, spareTouches);
}

void PhysicsWorld::Impl::Diff() {
    ShrinkInto(events, 0, spareEvents);
    MarkPresent(previous, touching, stillTouching);
    MarkPresent(touching, previous, wasTouching);
    auto add = [&](ContactPhase phase, const Touch& t, bool withPoints) {
        ContactEvent& e = NewEvent();
        e.phase = phase;
        e.trigger = t.trigger;
        e.a = t.a;
        e.b = t.b;
        if (withPoints) e.contacts.assign(t.points.begin(), t.points.end());
        e.relativeVelocity = t.relativeVelocity;
    };
    for (bool triggers : {true, false}) {
        for (size_t i = 0; i < previous.size(); ++i)
            if (previous[i].trigger == triggers && !stillTouching[i]) add(ContactPhase::Exit, previous[i], false);
        for (ContactPhase phase : {ContactPhase::Enter, ContactPhase::Stay})
            for (size_t i = 0; i < touching.size(); ++i) {
                const Touch& t = touching[i];
                if (t.trigger != triggers) continue;
                if (bool(wasTouching[i]) != (phase == ContactPhase::Stay)) continue;
                add(phase, t, true);
            }
    }
}

}  // namespace engine::detail
