// One step of the world, and the touching-pair diff that turns Bullet's manifolds into
// enter / stay / exit records.
#include <algorithm>
#include <cmath>
#include <set>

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

    std::vector<Impl::Touch> previous;
    previous.swap(w.touching);
    w.CollectTouching(previous);
    // A fixed order, whatever order Bullet keeps its manifolds in.
    std::stable_sort(w.touching.begin(), w.touching.end(), [](const Impl::Touch& x, const Impl::Touch& y) {
        return std::pair(x.a, x.b) < std::pair(y.a, y.b);
    });
    w.Diff(previous);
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

void PhysicsWorld::Impl::CollectTouching(const std::vector<Touch>& previous) {
    std::set<std::pair<ColliderId, ColliderId>> wasTouching;
    for (const Touch& t : previous) wasTouching.insert({t.a, t.b});
    std::map<std::pair<ColliderId, ColliderId>, size_t> index;
    std::vector<btScalar> closest;  // per candidate pair
    auto velocityOf = [&](ColliderId c) {
        const ColliderRec& rec = Collider(c);
        return rec.settings.body ? FromBt(Body(rec.settings.body).preStepVelocity) : Vec3(0);
    };
    int count = dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        auto* o0 = static_cast<const ObjectRec*>(m->getBody0()->getUserPointer());
        auto* o1 = static_cast<const ObjectRec*>(m->getBody1()->getUserPointer());
        if (!o0 || !o1) continue;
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
            auto [it, fresh] = index.try_emplace({a, b}, touching.size());
            if (fresh) {
                Touch t;
                t.a = a;
                t.b = b;
                t.trigger = o0->trigger || o1->trigger;
                t.relativeVelocity = velocityOf(b) - velocityOf(a);
                touching.push_back(std::move(t));
                closest.push_back(p.getDistance());
            }
            closest[it->second] = std::min(closest[it->second], p.getDistance());
            Touch& t = touching[it->second];
            if (!t.trigger) {
                Vec3 point = (FromBt(p.getPositionWorldOnA()) + FromBt(p.getPositionWorldOnB())) * 0.5f;
                t.points.push_back({point, normal, float(p.getDistance())});
            }
        }
    }
    // Candidates within the margin only count for pairs that were already touching.
    size_t kept = 0;
    for (size_t i = 0; i < touching.size(); ++i)
        if (closest[i] <= 0 || wasTouching.count({touching[i].a, touching[i].b})) {
            if (kept != i) touching[kept] = std::move(touching[i]);
            ++kept;
        }
    touching.resize(kept);
}

void PhysicsWorld::Impl::Diff(std::vector<Touch>& previous) {
    events.clear();
    auto key = [](const Touch& t) { return std::pair(t.a, t.b); };
    std::set<std::pair<ColliderId, ColliderId>> before, now;
    for (const Touch& t : previous) before.insert(key(t));
    for (const Touch& t : touching) now.insert(key(t));

    for (bool triggers : {true, false}) {
        for (const Touch& t : previous)
            if (t.trigger == triggers && !now.count(key(t)))
                events.push_back({ContactPhase::Exit, t.trigger, t.a, t.b, {}, t.relativeVelocity});
        for (ContactPhase phase : {ContactPhase::Enter, ContactPhase::Stay})
            for (const Touch& t : touching) {
                if (t.trigger != triggers) continue;
                bool wasTouching = before.count(key(t)) != 0;
                if (wasTouching != (phase == ContactPhase::Stay)) continue;
                events.push_back({phase, t.trigger, t.a, t.b, t.points, t.relativeVelocity});
            }
    }
}

}  // namespace engine::detail
