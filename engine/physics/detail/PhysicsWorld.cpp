#include "engine/physics/detail/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/physics/detail/BulletWorld.h"

namespace engine::detail {

namespace {

// Bodies falling asleep too eagerly (Bullet's defaults are 0.8 units/s) would leave a racer
// stuck behind a gate frozen in place; only genuinely resting bodies sleep.
constexpr float SLEEP_LINEAR = 0.02f;
constexpr float SLEEP_ANGULAR = 0.02f;
constexpr float MIN_MASS = 1e-7f;

// Only points at or inside contact become constraints. Bullet's default also turns nearby
// separated points into speculative constraints; at the seam of two ground boxes those see the
// next box's edge ahead and throw a sliding racer up or stop it.
void CommonObjectSetup(btRigidBody& object) { object.setContactProcessingThreshold(0); }

// Every pairing rule lives here, so the broadphase never even creates pairs we would drop.
class PairFilter : public btOverlapFilterCallback {
public:
    explicit PairFilter(const PhysicsWorld::Impl& impl) : m_impl(impl) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* a = static_cast<const ObjectRec*>(static_cast<btCollisionObject*>(p0->m_clientObject)->getUserPointer());
        auto* b = static_cast<const ObjectRec*>(static_cast<btCollisionObject*>(p1->m_clientObject)->getUserPointer());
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
        case ShapeType::Box: return 2 * std::min({s.halfExtents.x, s.halfExtents.y, s.halfExtents.z});
        case ShapeType::Sphere:
        case ShapeType::Capsule: return 2 * s.radius;
    }
    return 1;
}

}  // namespace

std::unique_ptr<btCollisionShape> MakeShape(const ShapeSettings& s) {
    switch (s.type) {
        case ShapeType::Box: {
            btVector3 half = ToBt(glm::max(glm::abs(s.halfExtents), Vec3(1e-4f)));
            auto box = std::make_unique<btBoxShape>(half);
            // A small margin keeps the rounded edges tiny: adjacent ground boxes then meet
            // without a dip at the seam, and thin boxes keep their size.
            box->setMargin(std::min(btScalar(0.005), half.minAxis() * btScalar(0.5)));
            return box;
        }
        case ShapeType::Sphere:
            return std::make_unique<btSphereShape>(std::max(std::abs(s.radius), 1e-4f));
        case ShapeType::Capsule: {
            float r = std::max(std::abs(s.radius), 1e-4f);
            float straight = std::max(std::abs(s.height) - 2 * r, 0.f);
            if (s.axis == 0) return std::make_unique<btCapsuleShapeX>(r, straight);
            if (s.axis == 2) return std::make_unique<btCapsuleShapeZ>(r, straight);
            return std::make_unique<btCapsuleShape>(r, straight);
        }
    }
    return nullptr;
}

PhysicsWorld::Impl::Impl() {
    layerMatrix.fill(0xffffffffu);
    filter = std::make_unique<PairFilter>(*this);
    world.getPairCache()->setOverlapFilterCallback(filter.get());
    world.setGravity(gravity);
}

PhysicsWorld::Impl::~Impl() {
    for (auto& [id, c] : colliders)
        if (c->object) world.removeRigidBody(c->object.get());
    for (auto& [id, b] : bodies) world.removeRigidBody(b->rb.get());
}

BodyRec& PhysicsWorld::Impl::Body(BodyId id) const {
    auto it = bodies.find(id);
    if (it == bodies.end()) throw std::out_of_range("physics: unknown body");
    return *it->second;
}

ColliderRec& PhysicsWorld::Impl::Collider(ColliderId id) const {
    auto it = colliders.find(id);
    if (it == colliders.end()) throw std::out_of_range("physics: unknown collider");
    return *it->second;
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
    if (!obj.owner || childIndex < 0 || childIndex >= int(obj.owner->solids.size())) return 0;
    return obj.owner->solids[size_t(childIndex)];
}

void PhysicsWorld::Impl::Readd(btRigidBody& object) {
    world.removeRigidBody(&object);
    // One group and a full mask: the pair filter decides everything.
    world.addRigidBody(&object, 1, -1);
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
        if (b.compound->getNumChildShapes() > 0)
            b.compound->calculateLocalInertia(mass, inertia);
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
    if (s.collisionDetection == CollisionDetectionMode::Continuous && !kinematic) {
        // Sweep whenever a step moves the body by more than half its smallest size; the swept
        // sphere sits inside the body so resting contacts never trigger it.
        rb.setCcdMotionThreshold(minExtent * 0.5f);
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
        case ShapeType::Box: return 8 * s.halfExtents.x * s.halfExtents.y * s.halfExtents.z;
        case ShapeType::Sphere: return 4.f / 3.f * PI * s.radius * s.radius * s.radius;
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
    btTransform objectFrame = ObjectFrame(b);
    btVector3 shift = objectFrame.getBasis() * (com - b.com);
    b.rb->setLinearVelocity(b.rb->getLinearVelocity() + b.rb->getAngularVelocity().cross(shift));
    b.com = com;
    b.rb->setWorldTransform(BodyFrame(b, objectFrame));
    b.rb->setInterpolationWorldTransform(b.rb->getWorldTransform());

    auto compound = std::make_unique<btCompoundShape>();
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
    b.rb->setCollisionShape(compound.get());
    b.compound = std::move(compound);
    ApplyBodySettings(b);  // new inertia, CCD sizes, and pairs filtered anew
}

void PhysicsWorld::Impl::WakeContacts(const btCollisionObject& object) {
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* other = m->getBody0() == &object ? m->getBody1()
                                         : m->getBody1() == &object ? m->getBody0()
                                                                    : nullptr;
        if (other && !other->isStaticOrKinematicObject()) const_cast<btCollisionObject*>(other)->activate(true);
    }
}

void PhysicsWorld::Impl::SyncTriggers(BodyRec& b) {
    const btTransform base = ObjectFrame(b);
    for (ColliderId id : b.triggers) {
        ColliderRec& c = Collider(id);
        btTransform t = base * ToBt(c.settings.pose);
        c.object->setWorldTransform(t);
        c.object->setInterpolationWorldTransform(t);
        world.updateSingleAabb(c.object.get());
    }
}

PhysicsWorld::PhysicsWorld() : m_impl(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::SetGravity(const Vec3& g) {
    m_impl->gravity = ToBt(g);
    m_impl->world.setGravity(m_impl->gravity);
    for (auto& [id, b] : m_impl->bodies)
        if (b->settings.useGravity && b->settings.type == BodyType::Dynamic) {
            b->rb->setGravity(m_impl->gravity);
            b->rb->activate();
        }
}

Vec3 PhysicsWorld::Gravity() const { return FromBt(m_impl->gravity); }

void PhysicsWorld::SetLayerCollision(int layerA, int layerB, bool collide) {
    auto set = [&](int x, int y) {
        uint32_t bit = 1u << (y & 31);
        m_impl->layerMatrix[size_t(x & 31)] = collide ? (m_impl->layerMatrix[size_t(x & 31)] | bit)
                                                      : (m_impl->layerMatrix[size_t(x & 31)] & ~bit);
    };
    set(layerA, layerB);
    set(layerB, layerA);
    // Existing pairs were admitted under the old matrix.
    for (auto& [id, b] : m_impl->bodies) m_impl->Readd(*b->rb);
    for (auto& [id, c] : m_impl->colliders)
        if (c->object) m_impl->Readd(*c->object);
}

void PhysicsWorld::SetLayerMatrix(const std::array<uint32_t, 32>& rows) {
    if (rows == m_impl->layerMatrix) return;
    m_impl->layerMatrix = rows;
    for (auto& [id, b] : m_impl->bodies) m_impl->Readd(*b->rb);
    for (auto& [id, c] : m_impl->colliders)
        if (c->object) m_impl->Readd(*c->object);
}

bool PhysicsWorld::LayersCollide(int layerA, int layerB) const {
    return (m_impl->layerMatrix[size_t(layerA & 31)] >> (layerB & 31)) & 1u;
}

BodyId PhysicsWorld::CreateBody(const BodySettings& settings, const Pose& pose) {
    auto b = std::make_unique<BodyRec>();
    b->id = m_impl->nextBody++;
    b->settings = settings;
    b->compound = std::make_unique<btCompoundShape>();
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, b->compound.get());
    b->rb = std::make_unique<btRigidBody>(info);
    b->rb->setWorldTransform(ToBt(pose));
    b->rb->setInterpolationWorldTransform(ToBt(pose));
    b->rb->setSleepingThresholds(SLEEP_LINEAR, SLEEP_ANGULAR);
    CommonObjectSetup(*b->rb);
    b->obj.owner = b.get();
    b->rb->setUserPointer(&b->obj);
    m_impl->world.addRigidBody(b->rb.get(), 1, -1);
    BodyRec& ref = *b;
    m_impl->bodies.emplace(ref.id, std::move(b));
    m_impl->ApplyBodySettings(ref);
    return ref.id;
}

void PhysicsWorld::DestroyBody(BodyId id) {
    BodyRec& b = m_impl->Body(id);
    std::vector<ColliderId> attached = b.solids;
    attached.insert(attached.end(), b.triggers.begin(), b.triggers.end());
    b.solids.clear();
    b.triggers.clear();
    for (ColliderId c : attached) {
        ColliderRec& rec = m_impl->Collider(c);
        if (rec.object) m_impl->world.removeRigidBody(rec.object.get());
        m_impl->colliders.erase(c);
    }
    m_impl->WakeContacts(*b.rb);
    m_impl->world.removeRigidBody(b.rb.get());
    m_impl->bodies.erase(id);
}

void PhysicsWorld::SetBodySettings(BodyId id, const BodySettings& settings) {
    BodyRec& b = m_impl->Body(id);
    bool released = b.settings.type == BodyType::Kinematic && settings.type == BodyType::Dynamic;
    b.settings = settings;
    m_impl->ApplyBodySettings(b);
    if (released) {
        // Bullet keeps the velocity it derived from the kinematic motion; a released body
        // starts at rest instead.
        b.rb->setLinearVelocity(btVector3(0, 0, 0));
        b.rb->setAngularVelocity(btVector3(0, 0, 0));
    }
}

const BodySettings& PhysicsWorld::GetBodySettings(BodyId id) const { return m_impl->Body(id).settings; }

Pose PhysicsWorld::GetPose(BodyId id) const { return FromBt(ObjectFrame(m_impl->Body(id))); }

void PhysicsWorld::Teleport(BodyId id, const Pose& pose) {
    BodyRec& b = m_impl->Body(id);
    m_impl->WakeContacts(*b.rb);
    btTransform t = BodyFrame(b, ToBt(pose));
    b.rb->setWorldTransform(t);
    b.rb->setInterpolationWorldTransform(t);
    if (b.settings.type == BodyType::Kinematic) {
        b.rb->setLinearVelocity(btVector3(0, 0, 0));
        b.rb->setAngularVelocity(btVector3(0, 0, 0));
    } else {
        b.rb->activate(true);
    }
    m_impl->world.updateSingleAabb(b.rb.get());
    m_impl->SyncTriggers(b);
}

void PhysicsWorld::MoveKinematic(BodyId id, const Pose& pose) {
    BodyRec& b = m_impl->Body(id);
    if (b.settings.type != BodyType::Kinematic) {
        Teleport(id, pose);
        return;
    }
    // Only the world transform: Bullet derives the kinematic velocity from the interpolation
    // transform to this one at the start of the next step.
    b.rb->setWorldTransform(BodyFrame(b, ToBt(pose)));
}

Vec3 PhysicsWorld::GetVelocity(BodyId id) const { return FromBt(m_impl->Body(id).rb->getLinearVelocity()); }

void PhysicsWorld::SetVelocity(BodyId id, const Vec3& v) {
    BodyRec& b = m_impl->Body(id);
    if (b.settings.type == BodyType::Kinematic) return;
    b.rb->setLinearVelocity(ToBt(v) * b.rb->getLinearFactor());
    b.rb->activate(true);
}

Vec3 PhysicsWorld::GetAngularVelocity(BodyId id) const {
    return FromBt(m_impl->Body(id).rb->getAngularVelocity());
}

void PhysicsWorld::SetAngularVelocity(BodyId id, const Vec3& w) {
    BodyRec& b = m_impl->Body(id);
    if (b.settings.type == BodyType::Kinematic) return;
    b.rb->setAngularVelocity(ToBt(w) * b.rb->getAngularFactor());
    b.rb->activate(true);
}

void PhysicsWorld::AddForce(BodyId id, const Vec3& force, ForceMode mode) {
    BodyRec& b = m_impl->Body(id);
    if (b.settings.type == BodyType::Kinematic) return;
    btRigidBody& rb = *b.rb;
    btScalar mass = rb.getInvMass() > 0 ? 1 / rb.getInvMass() : 0;
    switch (mode) {
        // Bullet keeps the sum until the step ends and then clears it: a force acts on one step.
        case ForceMode::Force: rb.applyCentralForce(ToBt(force)); break;
        case ForceMode::Acceleration: rb.applyCentralForce(ToBt(force) * mass); break;
        case ForceMode::Impulse: rb.applyCentralImpulse(ToBt(force)); break;
        case ForceMode::VelocityChange:
            rb.setLinearVelocity(rb.getLinearVelocity() + ToBt(force) * rb.getLinearFactor());
            break;
    }
    rb.activate(true);
}

void PhysicsWorld::AddTorque(BodyId id, const Vec3& torque, ForceMode mode) {
    BodyRec& b = m_impl->Body(id);
    if (b.settings.type == BodyType::Kinematic) return;
    btRigidBody& rb = *b.rb;
    btVector3 t = ToBt(torque);
    switch (mode) {
        case ForceMode::Force: rb.applyTorque(t); break;
        case ForceMode::Acceleration: rb.applyTorque(rb.getInvInertiaTensorWorld().inverse() * t); break;
        case ForceMode::Impulse: rb.applyTorqueImpulse(t); break;
        case ForceMode::VelocityChange:
            rb.setAngularVelocity(rb.getAngularVelocity() + t * rb.getAngularFactor());
            break;
    }
    rb.activate(true);
}

bool PhysicsWorld::IsSleeping(BodyId id) const { return !m_impl->Body(id).rb->isActive(); }
void PhysicsWorld::WakeUp(BodyId id) { m_impl->Body(id).rb->activate(true); }

ColliderId PhysicsWorld::AddCollider(const ColliderSettings& settings) {
    auto c = std::make_unique<ColliderRec>();
    c->id = m_impl->nextCollider++;
    c->settings = settings;
    c->shape = MakeShape(settings.shape);
    BodyRec* body = settings.body ? &m_impl->Body(settings.body) : nullptr;
    ColliderRec& ref = *c;
    m_impl->colliders.emplace(ref.id, std::move(c));
    if (body && !settings.isTrigger) {
        body->solids.push_back(ref.id);
        m_impl->RebuildCompound(*body);
        return ref.id;
    }
    // A collider of its own: static, or a trigger that follows its body.
    ref.compound = std::make_unique<btCompoundShape>();
    ref.compound->addChildShape(btTransform::getIdentity(), ref.shape.get());
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, ref.compound.get());
    info.m_friction = settings.friction;
    info.m_restitution = settings.bounciness;
    ref.object = std::make_unique<btRigidBody>(info);
    ref.obj.owner = body;
    ref.obj.single = &ref;
    ref.obj.trigger = settings.isTrigger;
    ref.obj.layerBits = 1u << (settings.layer & 31);
    ref.object->setUserPointer(&ref.obj);
    CommonObjectSetup(*ref.object);
    if (settings.isTrigger)
        ref.object->setCollisionFlags(ref.object->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (body) {
        ref.object->setCollisionFlags(ref.object->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        ref.object->forceActivationState(DISABLE_DEACTIVATION);
        body->triggers.push_back(ref.id);
    } else {
        ref.object->setWorldTransform(ToBt(settings.pose));
        ref.object->setInterpolationWorldTransform(ToBt(settings.pose));
    }
    m_impl->world.addRigidBody(ref.object.get(), 1, -1);
    if (body) m_impl->SyncTriggers(*body);
    return ref.id;
}

void PhysicsWorld::RemoveCollider(ColliderId id) {
    ColliderRec& c = m_impl->Collider(id);
    BodyRec* body = c.settings.body ? &m_impl->Body(c.settings.body) : nullptr;
    if (c.object) {
        m_impl->WakeContacts(*c.object);
        m_impl->world.removeRigidBody(c.object.get());
        if (body) std::erase(body->triggers, id);
        m_impl->colliders.erase(id);
        return;
    }
    m_impl->WakeContacts(*body->rb);
    std::erase(body->solids, id);
    m_impl->RebuildCompound(*body);  // drops the old compound before the shape goes
    m_impl->colliders.erase(id);
}

void PhysicsWorld::SetColliderPose(ColliderId id, const Pose& pose) {
    ColliderRec& c = m_impl->Collider(id);
    c.settings.pose = pose;
    if (!c.settings.body) {
        m_impl->WakeContacts(*c.object);
        c.object->setWorldTransform(ToBt(pose));
        c.object->setInterpolationWorldTransform(ToBt(pose));
        m_impl->world.updateSingleAabb(c.object.get());
        return;
    }
    BodyRec& b = m_impl->Body(c.settings.body);
    if (c.object) {
        m_impl->SyncTriggers(b);
        return;
    }
    auto it = std::find(b.solids.begin(), b.solids.end(), id);
    btTransform child = ToBt(pose);
    child.setOrigin(child.getOrigin() - b.com);
    b.compound->updateChildTransform(int(it - b.solids.begin()), child, true);
    m_impl->world.updateSingleAabb(b.rb.get());
}

const ColliderSettings& PhysicsWorld::GetColliderSettings(ColliderId id) const {
    return m_impl->Collider(id).settings;
}

bool PhysicsWorld::HasCollider(ColliderId id) const { return m_impl->colliders.count(id) != 0; }

Pose PhysicsWorld::GetColliderWorldPose(ColliderId id) const {
    const ColliderRec& c = m_impl->Collider(id);
    if (!c.settings.body) return c.settings.pose;
    return FromBt(ObjectFrame(m_impl->Body(c.settings.body)) * ToBt(c.settings.pose));
}

}  // namespace engine::detail
