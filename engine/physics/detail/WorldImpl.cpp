// The Bullet side of the world: pairing rules, body set-up, compounds and trigger objects.
#include <algorithm>
#include <bit>
#include <cmath>
#include <new>
#include <stdexcept>

#include "engine/physics/detail/BulletWorld.h"

namespace engine::detail {

namespace {

// Every pairing rule lives here, so the broadphase never even creates pairs we would drop.
class PairFilter : public btOverlapFilterCallback {
public:
    explicit PairFilter(const PhysicsWorld::Impl& impl) : m_impl(impl) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* a = static_cast<const ObjectRec*>(
            static_cast<btCollisionObject*>(p0->m_clientObject)->getUserPointer());
        auto* b = static_cast<const ObjectRec*>(
            static_cast<btCollisionObject*>(p1->m_clientObject)->getUserPointer());
        return a && b && m_impl.ShouldPair(*a, *b);
    }

private:
    const PhysicsWorld::Impl& m_impl;
};

btVector3 LinearFactor(RigidbodyConstraints c) {
    return {HasFlag(c, RigidbodyConstraints::FreezePositionX) ? 0.f : 1.f,
            HasFlag(c, RigidbodyConstraints::FreezePositionY) ? 0.f : 1.f,
            HasFlag(c, RigidbodyConstraints::FreezePositionZ) ? 0.f : 1.f};
}

btVector3 AngularFactor(RigidbodyConstraints c) {
    return {HasFlag(c, RigidbodyConstraints::FreezeRotationX) ? 0.f : 1.f,
            HasFlag(c, RigidbodyConstraints::FreezeRotationY) ? 0.f : 1.f,
            HasFlag(c, RigidbodyConstraints::FreezeRotationZ) ? 0.f : 1.f};
}

float SmallestExtent(const ShapeSettings& s) {
    switch (s.type) {
        case ShapeType::Box:
            return 2 * std::min({s.halfExtents.x, s.halfExtents.y, s.halfExtents.z});
        case ShapeType::Sphere:
        case ShapeType::Capsule:
            return 2 * s.radius;
    }
    return 1;
}

}  // namespace

namespace {

/// An S made with `args`, in the memory of `reuse` (a shape of the same class) when there is one.
template <class S, class... Args>
std::unique_ptr<btCollisionShape> Build(std::unique_ptr<btCollisionShape> reuse, const Args&... args) {
    if (!reuse) return std::make_unique<S>(args...);
    btCollisionShape* memory = reuse.release();
    memory->~btCollisionShape();
    return std::unique_ptr<btCollisionShape>(new (memory) S(args...));
}

}  // namespace

std::unique_ptr<btCollisionShape> MakeShape(const ShapeSettings& s, std::unique_ptr<btCollisionShape> reuse) {
    switch (s.type) {
        case ShapeType::Box: {
            btVector3 half = ToBt(glm::max(glm::abs(s.halfExtents), Vec3(1e-4f)));
            std::unique_ptr<btCollisionShape> box = Build<btBoxShape>(std::move(reuse), half);
            // A small margin keeps the rounded edges tiny: adjacent ground boxes then meet
            // without a dip at the seam, and thin boxes keep their size.
            box->setMargin(std::min(btScalar(0.005), half.minAxis() * btScalar(0.5)));
            return box;
        }
        case ShapeType::Sphere:
            return Build<btSphereShape>(std::move(reuse), std::max(std::abs(s.radius), 1e-4f));
        case ShapeType::Capsule: {
            float r = std::max(std::abs(s.radius), 1e-4f);
            float straight = std::max(std::abs(s.height) - 2 * r, 0.f);
            if (s.axis == 0) return Build<btCapsuleShapeX>(std::move(reuse), r, straight);
            if (s.axis == 2) return Build<btCapsuleShapeZ>(std::move(reuse), r, straight);
            return Build<btCapsuleShape>(std::move(reuse), r, straight);
        }
    }
    return nullptr;
}

PhysicsWorld::Impl::Impl() {
    layerMatrix.fill(0xffffffffu);
    filter = std::make_unique<PairFilter>(*this);
    world.getPairCache()->setOverlapFilterCallback(filter.get());
    world.setGravity(gravity);
    // Each step refreshes the bounds of active objects only; static and sleeping ones keep
    // theirs, and stay in the broadphase's set of unmoving objects. Whatever moves one of them
    // (a teleport, a new pose or shape) refreshes its bounds there and then.
    world.setForceUpdateAllAabbs(false);
    // Room for a race's contacts and records from the start, so the first pickup or the first
    // shot's contacts do not make the lists grow mid-race.
    constexpr size_t PAIRS = 64;
    for (std::vector<Touch>* list : {&touching, &previous, &groups}) list->reserve(PAIRS);
    points.reserve(4 * PAIRS);
    events.reserve(PAIRS);
    order.reserve(PAIRS);
    groupKeys.reserve(PAIRS);
    sorted.reserve(PAIRS);
    constexpr size_t IDS = 1024;
    bodies.Reserve(IDS);
    colliders.Reserve(IDS);
}

PhysicsWorld::Impl::~Impl() {
    for (auto& [id, c] : colliders)
        if (c->object) RemoveObject(*c->object);
    for (auto& [id, b] : bodies) world.removeRigidBody(b->rb.get());
}

namespace {

template <class T, class Make>
std::unique_ptr<T> TakeOrMake(SpareList<T>& spare, Make make) {
    if (std::unique_ptr<T> t = spare.Take()) return t;
    spare.Made();
    return make();
}

}  // namespace

std::unique_ptr<BodyRec> PhysicsWorld::Impl::NewBody() {
    return TakeOrMake(spareBodies, [] { return std::make_unique<BodyRec>(); });
}

std::unique_ptr<ColliderRec> PhysicsWorld::Impl::NewCollider() {
    return TakeOrMake(spareColliders, [] { return std::make_unique<ColliderRec>(); });
}

std::unique_ptr<btRigidBody> PhysicsWorld::Impl::NewObject(const btRigidBody::btRigidBodyConstructionInfo& info) {
    std::unique_ptr<btRigidBody> o = spareObjects.Take();
    if (!o) {
        spareObjects.Made();
        return std::make_unique<btRigidBody>(info);
    }
    // Built anew in place: nothing of the object's last life (flags, velocities, contact
    // thresholds, CCD sizes, activation, island tags) carries over.
    o->~btRigidBody();
    new (o.get()) btRigidBody(info);
    return o;
}

std::unique_ptr<btCompoundShape> PhysicsWorld::Impl::NewCompound() {
    return TakeOrMake(spareCompounds, [] { return std::make_unique<btCompoundShape>(); });
}

std::unique_ptr<btCollisionShape> PhysicsWorld::Impl::NewShape(const ShapeSettings& shape) {
    SpareList<btCollisionShape>& spare = spareShapes[ShapeKind(shape)];
    std::unique_ptr<btCollisionShape> reuse = spare.Take();
    if (!reuse) spare.Made();
    return MakeShape(shape, std::move(reuse));
}

void PhysicsWorld::Impl::Recycle(std::unique_ptr<btCompoundShape> compound) {
    if (!compound) return;
    // Emptied from the last child down (nothing moves), back to the bounds of a new compound.
    while (compound->getNumChildShapes() > 0) compound->removeChildShapeByIndex(compound->getNumChildShapes() - 1);
    compound->recalculateLocalAabb();
    spareCompounds.Put(std::move(compound));
}

void PhysicsWorld::Impl::Recycle(std::unique_ptr<btCollisionShape> shape, const ShapeSettings& settings) {
    spareShapes[ShapeKind(settings)].Put(std::move(shape));
}

void PhysicsWorld::Impl::Recycle(std::unique_ptr<BodyRec> b) {
    if (!b) return;
    spareObjects.Put(std::move(b->rb));
    Recycle(std::move(b->compound));
    // A new record, keeping only the lists' capacity.
    std::vector<ColliderId> solids = std::move(b->solids), triggers = std::move(b->triggers);
    *b = BodyRec{};
    solids.clear();
    triggers.clear();
    b->solids = std::move(solids);
    b->triggers = std::move(triggers);
    spareBodies.Put(std::move(b));
}

void PhysicsWorld::Impl::Recycle(std::unique_ptr<ColliderRec> c) {
    if (!c) return;
    spareObjects.Put(std::move(c->object));
    Recycle(std::move(c->shape), c->settings.shape);
    *c = ColliderRec{};
    spareColliders.Put(std::move(c));
}

BodyRec& PhysicsWorld::Impl::Body(BodyId id) const {
    BodyRec* b = bodies.Find(id);
    if (!b) throw std::out_of_range("physics: unknown body");
    return *b;
}

ColliderRec& PhysicsWorld::Impl::Collider(ColliderId id) const {
    ColliderRec* c = colliders.Find(id);
    if (!c) throw std::out_of_range("physics: unknown collider");
    return *c;
}

bool PhysicsWorld::Impl::ShouldPair(const ObjectRec& a, const ObjectRec& b) const {
    if (a.owner && a.owner == b.owner) return false;
    if (a.trigger && b.trigger) return false;
    bool layersMeet = false;
    for (uint32_t bits = a.layerBits; bits && !layersMeet; bits &= bits - 1)
        layersMeet = (layerMatrix[std::countr_zero(bits)] & b.layerBits) != 0;
    if (!layersMeet) return false;
    if (a.trigger || b.trigger) return a.owner || b.owner;  // a kinematic body counts
    auto dynamic = [](const ObjectRec& o) { return o.owner && o.owner->settings.type == BodyType::Dynamic; };
    return dynamic(a) || dynamic(b);
}

ColliderId PhysicsWorld::Impl::ColliderOf(const ObjectRec& obj, int childIndex) const {
    if (obj.single) return obj.single->id;
    if (!obj.owner) return 0;
    if (!obj.owner->rb->getCollisionShape()->isCompound())
        return obj.owner->solids.empty() ? 0 : obj.owner->solids[0];
    if (childIndex < 0 || childIndex >= int(obj.owner->solids.size())) return 0;
    return obj.owner->solids[size_t(childIndex)];
}

void PhysicsWorld::Impl::AddObject(btRigidBody& object) {
    // One group and a full mask: the pair filter decides everything.
    if (!object.isStaticObject() || object.isKinematicObject()) {
        world.addRigidBody(&object, 1, -1);
        return;
    }
    // What addRigidBody does for a static object, but for the list: asleep, and in the
    // broadphase with its bare bounds.
    object.setActivationState(ISLAND_SLEEPING);
    btVector3 lo, hi;
    object.getCollisionShape()->getAabb(object.getWorldTransform(), lo, hi);
    object.setBroadphaseHandle(
        broadphase.createProxy(lo, hi, object.getCollisionShape()->getShapeType(), &object, 1, -1, &dispatcher));
}

void PhysicsWorld::Impl::RemoveObject(btRigidBody& object) {
    const int at = object.getWorldArrayIndex();
    const btCollisionObjectArray& listed = world.getCollisionObjectArray();
    if (at >= 0 && at < listed.size() && listed[at] == &object) {
        world.removeRigidBody(&object);
        return;
    }
    btBroadphaseProxy* proxy = object.getBroadphaseHandle();
    if (!proxy) return;
    broadphase.getOverlappingPairCache()->cleanProxyFromPairs(proxy, &dispatcher);
    broadphase.destroyProxy(proxy, &dispatcher);
    object.setBroadphaseHandle(nullptr);
}

void PhysicsWorld::Impl::Readd(btRigidBody& object) {
    RemoveObject(object);
    AddObject(object);
}

void PhysicsWorld::Impl::ApplyBodySettings(BodyRec& b) {
    btRigidBody& rb = *b.rb;
    const BodySettings& s = b.settings;
    bool kinematic = s.type == BodyType::Kinematic;
    world.removeRigidBody(&rb);
    if (kinematic) {
        rb.setCollisionFlags(rb.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        rb.setMassProps(0, btVector3(0, 0, 0));
        rb.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        rb.setCollisionFlags(rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        float mass = std::max(s.mass, MIN_MASS);
        btVector3 inertia(0, 0, 0);
        if (!b.solids.empty())
            rb.getCollisionShape()->calculateLocalInertia(mass, inertia);
        else
            inertia = btVector3(1, 1, 1) * (0.4f * mass * 0.25f);  // a 0.5-radius ball
        rb.setMassProps(mass, inertia);
        rb.forceActivationState(ACTIVE_TAG);
    }
    rb.setLinearFactor(LinearFactor(s.constraints));
    rb.setAngularFactor(AngularFactor(s.constraints));
    rb.updateInertiaTensor();
    float minExtent = 1;
    for (ColliderId c : b.solids) minExtent = std::min(minExtent, SmallestExtent(Collider(c).settings.shape));
    if (!kinematic) {
        // A step that moves the body further than this is swept (see ClampFastMotion), so small
        // fast bodies never pass through thin walls. Continuous bodies are swept earlier. The
        // swept sphere sits inside the body, so resting and sliding contacts never stop it.
        bool continuous = s.collisionDetection == CollisionDetectionMode::Continuous;
        rb.setCcdMotionThreshold(continuous ? minExtent * 0.5f : minExtent);
        rb.setCcdSweptSphereRadius(minExtent * 0.4f);
    } else {
        rb.setCcdMotionThreshold(0);
        rb.setCcdSweptSphereRadius(0);
    }
    world.addRigidBody(&rb, 1, -1);
    // addRigidBody hands out the world gravity; ours is per body.
    if (s.useGravity && !kinematic) {
        rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(gravity);
    } else {
        rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(btVector3(0, 0, 0));
    }
    if (!kinematic) rb.activate(true);
    for (ColliderId t : b.triggers) Readd(*Collider(t).object);
}

namespace {

float Volume(const ShapeSettings& s) {
    switch (s.type) {
        case ShapeType::Box:
            return 8 * s.halfExtents.x * s.halfExtents.y * s.halfExtents.z;
        case ShapeType::Sphere:
            return 4.f / 3.f * PI * s.radius * s.radius * s.radius;
        case ShapeType::Capsule:
            return PI * s.radius * s.radius * std::max(s.height - 2 * s.radius, 0.f) +
                   4.f / 3.f * PI * s.radius * s.radius * s.radius;
    }
    return 0;
}

}  // namespace

void PhysicsWorld::Impl::RebuildCompound(BodyRec& b) {
    // Uniform density: the centre of mass is the volume-weighted centre of the solid colliders.
    btVector3 com(0, 0, 0);
    btScalar total = 0;
    for (ColliderId id : b.solids) {
        const ColliderSettings& c = Collider(id).settings;
        btScalar v = std::max(Volume(c.shape), 1e-9f);
        com += ToBt(c.pose.position) * v;
        total += v;
    }
    if (total > 0) com /= total;
    // One collider turned like its body is the body's shape itself: no compound. Bullet prunes
    // compound children by their bare bounding boxes, which drops a resting contact whenever
    // the two just stop overlapping, and lets the body fall for a step.
    const ColliderSettings* single = b.solids.size() == 1 ? &Collider(b.solids[0]).settings : nullptr;
    bool direct = single && single->pose.rotation == Quat(1, 0, 0, 0);
    if (direct) com = ToBt(single->pose.position);
    btTransform objectFrame = ObjectFrame(b);
    btVector3 shift = objectFrame.getBasis() * (com - b.com);
    b.rb->setLinearVelocity(b.rb->getLinearVelocity() + b.rb->getAngularVelocity().cross(shift));
    b.com = com;
    b.rb->setWorldTransform(BodyFrame(b, objectFrame));
    b.rb->setInterpolationWorldTransform(b.rb->getWorldTransform());

    std::unique_ptr<btCompoundShape> compound = NewCompound();
    b.obj.layerBits = 0;
    for (ColliderId id : b.solids) {
        ColliderRec& c = Collider(id);
        btTransform child = ToBt(c.settings.pose);
        child.setOrigin(child.getOrigin() - com);
        compound->addChildShape(child, c.shape.get());
        b.obj.layerBits |= 1u << (c.settings.layer & 31);
    }
    // Bullet mixes materials per object, not per child: the body takes its first collider's.
    if (!b.solids.empty()) {
        const ColliderSettings& first = Collider(b.solids.front()).settings;
        b.rb->setFriction(first.friction);
        b.rb->setRestitution(first.bounciness);
    }
    b.rb->setCollisionShape(direct ? Collider(b.solids[0]).shape.get() : compound.get());
    std::swap(b.compound, compound);
    Recycle(std::move(compound));  // the old one, now nobody's shape
    ApplyBodySettings(b);  // new inertia, CCD sizes, and pairs filtered anew
}

void PhysicsWorld::Impl::WakeContacts(const btCollisionObject& object) {
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* other = m->getBody0() == &object   ? m->getBody1()
                                         : m->getBody1() == &object ? m->getBody0()
                                                                    : nullptr;
        if (other && !other->isStaticOrKinematicObject())
            const_cast<btCollisionObject*>(other)->activate(true);
    }
}

void PhysicsWorld::Impl::SyncTriggers(BodyRec& b) {
    if (b.triggers.empty()) return;
    const btTransform base = ObjectFrame(b);
    for (ColliderId id : b.triggers) {
        ColliderRec& c = Collider(id);
        btTransform t = base * ToBt(c.settings.pose);
        c.object->setWorldTransform(t);
        c.object->setInterpolationWorldTransform(t);
        world.updateSingleAabb(c.object.get());
    }
}

}  // namespace engine::detail
