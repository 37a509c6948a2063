/*
 * Creates, changes and removes bodies and colliders, and passes forces, velocities and poses on to
 * Bullet. Calls find a record by id, update the settings kept in it, then bring the Bullet object
 * into line. A body's solid colliders share the body's one rigid body, while a static collider or
 * a trigger has an object of its own; many branches below turn on that difference. Callers' poses
 * are those of the object's origin, whereas Bullet's transform sits at the centre of mass, so
 * poses are converted on the way in and out. Objects leave the world before the shapes they point
 * at are recycled.
 */
#include "engine/physics/detail/PhysicsWorld.h"

#include <algorithm>

#include "engine/physics/detail/BulletWorld.h"

namespace engine::detail {

PhysicsWorld::PhysicsWorld() : m_impl(std::make_unique<Impl>()) {
}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::SetGravity(const Vec3& g) {
    m_impl->gravity = ToBt(g);
    m_impl->world.setGravity(m_impl->gravity);
    // Bodies are also set one by one and woken: a sleeping body would otherwise stay at rest under
    // the new pull.
    for (auto& [id, b] : m_impl->bodies)
        if (b->settings.useGravity && b->settings.type == BodyType::Dynamic) {
            b->rb->setGravity(m_impl->gravity);
            b->rb->activate();
        }
}

Vec3 PhysicsWorld::Gravity() const {
    return FromBt(m_impl->gravity);
}

// Writes both halves of the symmetric matrix: (2, 5, false) clears bit 5 of row 2 and bit 2 of row
// 5. Layers wrap at 32, so 33 means layer 1.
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
    // Only static colliders and triggers have an object; a body's solids were covered by re-adding
    // the body.
    for (auto& [id, c] : m_impl->colliders)
        if (c->object) m_impl->Readd(*c->object);
}

// Takes the rows as given, without mirroring them, so LayersCollide answers the same in both
// orders only if the caller's rows are symmetric. An unchanged matrix returns early, which spares
// re-adding every object.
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
    std::unique_ptr<BodyRec> b = m_impl->NewBody();
    b->id = m_impl->nextBody++;
    b->settings = settings;
    b->compound = m_impl->NewCompound();
    // With a mass above zero Bullet does not flag the body static, so addRigidBody lists it among
    // the bodies that can move.
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, b->compound.get());
    b->rb = m_impl->NewObject(info);
    b->rb->setWorldTransform(ToBt(pose));
    b->rb->setInterpolationWorldTransform(ToBt(pose));
    PrepareObject(*b->rb);
    b->obj.owner = b.get();
    b->rb->setUserPointer(&b->obj);
    // The group and mask are the same for every body, so they do not tell layers apart.
    m_impl->world.addRigidBody(b->rb.get(), 1, -1);
    // Taken before the move below empties `b`. The record stays at the same address, as the table
    // holds it by pointer.
    BodyRec& ref = *b;
    m_impl->bodies.Add(ref.id, std::move(b));
    m_impl->ApplyBodySettings(ref);
    return ref.id;
}

void PhysicsWorld::DestroyBody(BodyId id) {
    BodyRec& b = m_impl->Body(id);
    // Out of the world first: the body may use a collider's shape as its own.
    m_impl->WakeContacts(*b.rb);
    m_impl->world.removeRigidBody(b.rb.get());
    for (const std::vector<ColliderId>* attached : {&b.solids, &b.triggers})
        for (ColliderId c : *attached) {
            ColliderRec& rec = m_impl->Collider(c);
            // True for triggers only: a solid has no object, and its shape was in the body already
            // taken out above.
            if (rec.object) m_impl->RemoveObject(*rec.object);
            m_impl->Recycle(m_impl->colliders.Take(c));
        }
    // Last, because the loop above walks the id lists inside this record.
    m_impl->Recycle(m_impl->bodies.Take(id));
}

void PhysicsWorld::SetBodySettings(BodyId id, const BodySettings& settings) {
    BodyRec& b = m_impl->Body(id);
    // Worked out before the old type is overwritten.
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

// The reference points into the record: it shows later SetBodySettings calls and must not be kept
// past DestroyBody.
const BodySettings& PhysicsWorld::GetBodySettings(BodyId id) const {
    return m_impl->Body(id).settings;
}

Pose PhysicsWorld::GetPose(BodyId id) const {
    BodyRec& b = m_impl->Body(id);
    // ObjectFrame(b) piece by piece: its origin is the body frame applied to -com, as Bullet's
    // transform product works it out.
    const btTransform& body = b.rb->getWorldTransform();
    // With com (0, 1, 0) and an unrotated body at (0, 3, 0), the object's origin comes out at (0,
    // 2, 0).
    return {FromBt(body(-b.com)), FromBt(b.objectRotation.Of(body.getBasis()))};
}

bool PhysicsWorld::PoseIfMoved(BodyId id, Pose& pose) const {
    BodyRec& b = m_impl->Body(id);
    // Both flags are needed: a body that fell asleep during the last step was still active before
    // it, and one that has woken since is active now. When neither holds, `pose` is left
    // untouched.
    if (!b.activeBeforeStep && !b.rb->isActive()) return false;
    const btTransform& body = b.rb->getWorldTransform();
    pose = {FromBt(body(-b.com)), FromBt(b.objectRotation.Of(body.getBasis()))};
    return true;
}

// A jump without motion: both transforms are set, so Bullet derives no velocity from the distance.
// A kinematic body also loses the velocity it had, while any other body keeps its own and is
// woken.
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
    // Ray casts and sweeps find objects by their broadphase bounds, so these must follow now for a
    // query made before the next step.
    m_impl->world.updateSingleAabb(b.rb.get());
    m_impl->SyncTriggers(b);
}

// Moving 0.1 m before a step of 0.02 s gives the body 5 m/s, which is what it passes on to things
// it touches. Bodies that are not kinematic are teleported instead.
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

Vec3 PhysicsWorld::GetVelocity(BodyId id) const {
    return FromBt(m_impl->Body(id).rb->getLinearVelocity());
}

void PhysicsWorld::SetVelocity(BodyId id, const Vec3& v) {
    BodyRec& b = m_impl->Body(id);
    if (b.settings.type == BodyType::Kinematic) return;
    // The factor works per axis: (3, 2, 1) with a factor of (1, 0, 1) becomes (3, 0, 1), so a
    // locked axis stays still.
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
    // Zero for a body of infinite mass, which avoids the division and makes Acceleration add
    // nothing.
    btScalar mass = rb.getInvMass() > 0 ? 1 / rb.getInvMass() : 0;
    // For a mass of 2, a step of 0.02 s and an amount of 10, the speed gained, before damping, is
    // 0.1 with Force, 0.2 with Acceleration, 5 with Impulse and 10 with VelocityChange.
    switch (mode) {
        // Bullet keeps the sum until the step ends and then clears it: a force acts on one step.
        case ForceMode::Force:
            rb.applyCentralForce(ToBt(force));
            break;
        case ForceMode::Acceleration:
            rb.applyCentralForce(ToBt(force) * mass);
            break;
        case ForceMode::Impulse:
            rb.applyCentralImpulse(ToBt(force));
            break;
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
        case ForceMode::Force:
            rb.applyTorque(t);
            break;
        case ForceMode::Acceleration:
            // The inverse of the inverse is the world inertia tensor. Bullet multiplies by the
            // inverse tensor when it integrates, so the two cancel and `t` acts as an angular
            // acceleration.
            rb.applyTorque(rb.getInvInertiaTensorWorld().inverse() * t);
            break;
        case ForceMode::Impulse:
            rb.applyTorqueImpulse(t);
            break;
        case ForceMode::VelocityChange:
            rb.setAngularVelocity(rb.getAngularVelocity() + t * rb.getAngularFactor());
            break;
    }
    rb.activate(true);
}

bool PhysicsWorld::IsSleeping(BodyId id) const {
    return !m_impl->Body(id).rb->isActive();
}
void PhysicsWorld::WakeUp(BodyId id) {
    m_impl->Body(id).rb->activate(true);
}

ColliderId PhysicsWorld::AddCollider(const ColliderSettings& settings) {
    std::unique_ptr<ColliderRec> c = m_impl->NewCollider();
    c->id = m_impl->nextCollider++;
    c->settings = settings;
    c->shape = m_impl->NewShape(settings.shape);
    BodyRec* body = settings.body ? &m_impl->Body(settings.body) : nullptr;
    ColliderRec& ref = *c;
    m_impl->colliders.Add(ref.id, std::move(c));
    if (body && !settings.isTrigger) {
        // A collider's place in `solids` is also its child index in the compound; SetColliderPose
        // relies on that.
        body->solids.push_back(ref.id);
        m_impl->RebuildCompound(*body);
        return ref.id;
    }
    // A collider of its own: static, or a trigger that follows its body.
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, ref.shape.get());
    info.m_friction = settings.friction;
    info.m_restitution = settings.bounciness;
    ref.object = m_impl->NewObject(info);
    ref.obj.owner = body;
    // Lets contacts and queries name this collider directly, without looking at a child index.
    ref.obj.single = &ref;
    ref.obj.trigger = settings.isTrigger;
    ref.obj.layerBits = 1u << (settings.layer & 31);
    ref.object->setUserPointer(&ref.obj);
    PrepareObject(*ref.object);
    if (settings.isTrigger)
        ref.object->setCollisionFlags(ref.object->getCollisionFlags() |
                                      btCollisionObject::CF_NO_CONTACT_RESPONSE);
    // A trigger on a body is moved by code rather than by forces, hence kinematic. It never
    // sleeps, so Bullet goes on testing it against sleeping bodies.
    if (body) {
        ref.object->setCollisionFlags(ref.object->getCollisionFlags() |
                                      btCollisionObject::CF_KINEMATIC_OBJECT);
        ref.object->forceActivationState(DISABLE_DEACTIVATION);
        body->triggers.push_back(ref.id);
    } else {
        ref.object->setWorldTransform(ToBt(settings.pose));
        ref.object->setInterpolationWorldTransform(ToBt(settings.pose));
    }
    m_impl->AddObject(*ref.object);
    // The trigger was given no transform above; this puts it at its place on the body.
    if (body) m_impl->SyncTriggers(*body);
    return ref.id;
}

void PhysicsWorld::RemoveCollider(ColliderId id) {
    ColliderRec& c = m_impl->Collider(id);
    BodyRec* body = c.settings.body ? &m_impl->Body(c.settings.body) : nullptr;
    if (c.object) {
        m_impl->WakeContacts(*c.object);
        m_impl->RemoveObject(*c.object);
        if (body) std::erase(body->triggers, id);
        m_impl->Recycle(m_impl->colliders.Take(id));
        return;
    }
    // `body` is not null here: AddCollider leaves a collider without an object only when it is a
    // solid on a body.
    m_impl->WakeContacts(*body->rb);
    std::erase(body->solids, id);
    m_impl->RebuildCompound(*body);  // drops the old compound before the shape goes
    m_impl->Recycle(m_impl->colliders.Take(id));
}

void PhysicsWorld::SetColliderShape(ColliderId id, const ShapeSettings& shape) {
    ColliderRec& c = m_impl->Collider(id);
    std::unique_ptr<btCollisionShape> old = std::move(c.shape);  // kept until nothing uses it
    // Copied before being overwritten, as the old shape is recycled together with the settings it
    // was made from.
    const ShapeSettings oldSettings = c.settings.shape;
    c.shape = m_impl->NewShape(shape);
    c.settings.shape = shape;
    if (!c.object) {
        m_impl->RebuildCompound(m_impl->Body(c.settings.body));
        m_impl->Recycle(std::move(old), oldSettings);
        return;
    }
    m_impl->WakeContacts(*c.object);
    c.object->setCollisionShape(c.shape.get());
    m_impl->world.updateSingleAabb(c.object.get());
    // The pairs stay; their algorithms and manifolds, made for the old shape, are rebuilt.
    m_impl->broadphase.getOverlappingPairCache()->cleanProxyFromPairs(c.object->getBroadphaseHandle(),
                                                                      &m_impl->dispatcher);
    m_impl->Recycle(std::move(old), oldSettings);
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
    // A body whose shape is not a compound uses its collider's shape directly, with no child
    // transform to edit. A lone, unrotated solid may be able to switch to that form.
    if (!b.rb->getCollisionShape()->isCompound() ||
        (b.solids.size() == 1 && pose.rotation == Quat(1, 0, 0, 0))) {
        // The shape may now need (or no longer need) a compound, and the centre of mass moved.
        m_impl->RebuildCompound(b);
        return;
    }
    auto it = std::find(b.solids.begin(), b.solids.end(), id);
    btTransform child = ToBt(pose);
    // Children are placed relative to the centre of mass: a pose at (1, 0, 0) with com (0.25, 0,
    // 0) puts the child at (0.75, 0, 0).
    child.setOrigin(child.getOrigin() - b.com);
    // The last argument recomputes the compound's local bounds, which the world bounds updated
    // next are built from.
    b.compound->updateChildTransform(int(it - b.solids.begin()), child, true);
    m_impl->world.updateSingleAabb(b.rb.get());
}

const ColliderSettings& PhysicsWorld::GetColliderSettings(ColliderId id) const {
    return m_impl->Collider(id).settings;
}

bool PhysicsWorld::HasCollider(ColliderId id) const {
    return m_impl->colliders.Contains(id);
}

Pose PhysicsWorld::GetColliderWorldPose(ColliderId id) const {
    const ColliderRec& c = m_impl->Collider(id);
    if (!c.settings.body) return c.settings.pose;
    // Uses the object frame, not Bullet's transform, because collider poses are relative to the
    // object's origin. A static collider's pose is already in world space.
    return FromBt(ObjectFrame(m_impl->Body(c.settings.body)) * ToBt(c.settings.pose));
}

}  // namespace engine::detail
