// Who is in the physics world: rigidbodies and colliders joining and leaving it, the nearest
// body a collider moves with, and the module's record of which transforms carry them.
#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

using detail::BodySettings;
using detail::BodyType;
using detail::ColliderId;
using detail::ColliderSettings;
using detail::Pose;

BodySettings PhysicsModule::SettingsOf(const Rigidbody& rb) {
    BodySettings s;
    s.type = rb.isKinematic ? BodyType::Kinematic : BodyType::Dynamic;
    s.mass = rb.mass;
    s.drag = rb.drag;
    s.angularDrag = rb.angularDrag;
    s.useGravity = rb.useGravity;
    s.constraints = rb.constraints;
    s.collisionDetection = rb.collisionDetection;
    return s;
}

namespace {

Pose ParentPose(const Transform& t) {
    Pose pose;
    if (Transform* p = t.parent()) p->GetPositionAndRotation(pose.position, pose.rotation);
    return pose;
}

}  // namespace

Rigidbody* PhysicsModule::NearestBody(Collider& c) const {
    // The walk up the parents only runs again after the hierarchy or the set of bodies changed.
    const uint64_t hierarchy = Transform::hierarchyVersion();
    if (c.m_nearestHierarchy == hierarchy && c.m_nearestBodies == m_bodySet) return c.m_nearest;
    Rigidbody* rb = c.GetComponentInParent<Rigidbody>();
    c.m_nearest = rb && rb->m_body ? rb : nullptr;
    c.m_nearestHierarchy = hierarchy;
    c.m_nearestBodies = m_bodySet;
    return c.m_nearest;
}


void PhysicsModule::RememberTransform(Rigidbody& rb) {
    Transform& t = rb.transform();
    Pose parent = ParentPose(t);
    rb.m_syncedLocalPosition = t.localPosition();
    rb.m_syncedLocalRotation = t.localRotation();
    rb.m_syncedParentPosition = parent.position;
    rb.m_syncedParentRotation = parent.rotation;
}

void PhysicsModule::Join(Rigidbody& rb) {
    if (rb.m_body) return;
    FreshWorldIfEmpty();
    Transform& t = rb.transform();
    rb.m_body = m_world->CreateBody(SettingsOf(rb), {t.position(), t.rotation()});
    rb.m_applied = &m_world->GetBodySettings(rb.m_body);
    ++m_bodySet;
    RememberTransform(rb);
    m_world->SetVelocity(rb.m_body, rb.m_velocity);
    m_world->SetAngularVelocity(rb.m_body, rb.m_angularVelocity * DEG2RAD);
    m_bodies.emplace_back(&rb);
    rb.m_joined = ++m_joins;
    Carried& carried = m_carriers.Get(&t);
    carried.body = carried.bodies++ == 0 ? &rb : nullptr;
    TransformChanges::Follow(t);
    // Colliders already in the world below it now move with it.
    Adopt(rb, rb.sceneObject());
}

void PhysicsModule::Adopt(Rigidbody& rb, const SceneObject& o) {
    if (!o.activeInHierarchy()) return;
    for (const std::unique_ptr<Component>& component : o.components()) {
        auto* c = dynamic_cast<Collider*>(component.get());
        if (c && !c->IsDestroying() && c->m_id && NearestBody(*c) == &rb) {
            RemoveFromWorld(*c);
            AddToWorld(*c);
        }
    }
    for (const std::unique_ptr<SceneObject>& child : o.children())
        if (!child->IsDestroying()) Adopt(rb, *child);
}

void PhysicsModule::Leave(Rigidbody& rb) {
    if (!rb.m_body) return;
    rb.m_velocity = m_world->GetVelocity(rb.m_body);
    rb.m_angularVelocity = m_world->GetAngularVelocity(rb.m_body) * RAD2DEG;
    std::vector<Ref<Collider>> attached = std::move(m_carried);
    attached.clear();
    for (const Ref<Collider>& c : m_colliders)
        if (c && c->m_id && c->m_body.get() == &rb) attached.push_back(c);
    for (const Ref<Collider>& c : attached) RemoveFromWorld(*c);
    m_world->DestroyBody(rb.m_body);
    // The colliders below it may have had it as their nearest body: the next sync looks at them.
    rb.transform().NoteChanged();
    Unfollow(rb.transform(), false);
    rb.m_body = 0;
    rb.m_applied = nullptr;
    ++m_bodySet;
    std::erase_if(m_bodies, [&](const Ref<Rigidbody>& r) { return !r || r.get() == &rb; });
    // The colliders stay in the world, on the next rigidbody up or static, unless they are
    // leaving too (their object going inactive or being destroyed).
    for (const Ref<Collider>& c : attached)
        if (c && c->isActiveAndEnabled() && !c->sceneObject().IsDestroying()) AddToWorld(*c);
    attached.clear();
    m_carried = std::move(attached);
}

void PhysicsModule::Join(Collider& c) {
    if (c.m_id) return;
    FreshWorldIfEmpty();
    c.m_joined = ++m_joins;
    AddToWorld(c);
    m_colliders.emplace_back(&c);
}

void PhysicsModule::Leave(Collider& c) {
    RemoveFromWorld(c);
    std::erase_if(m_colliders, [&](const Ref<Collider>& r) { return !r || r.get() == &c; });
}

void PhysicsModule::AddToWorld(Collider& c) {
    Transform::BeginWorldPass();  // transforms may have moved since the last pass
    Rigidbody* rb = NearestBody(c);
    Vec3 center;
    ColliderSettings s = DescribeKind(c, rb, LossyScale(c.transform()), center);
    s.pose = DescribePose(c, rb, center);
    c.m_id = m_world->AddCollider(s);
    c.m_applied = &m_world->GetColliderSettings(c.m_id);
    Transform& t = c.transform();
    Carried& carried = m_carriers.Get(&t);
    carried.collider = carried.colliders++ == 0 ? &c : nullptr;
    TransformChanges::Follow(t);  // the next sync notes its listeners and inputs
    RememberDescribed(c, rb, center);
    c.m_body = rb;
    auto found = m_byId.find(c.m_id);
    if (found == m_byId.end()) {
        if (m_spareEntries.empty()) {
            found = m_byId.emplace(c.m_id, Entry{}).first;
            // Room to keep every node once its collider retires.
            const size_t nodes = m_byId.size() + m_spareEntries.size();
            if (m_spareEntries.capacity() < nodes) m_spareEntries.reserve(std::max(nodes, 2 * m_spareEntries.capacity()));
        } else {
            auto node = std::move(m_spareEntries.back());
            m_spareEntries.pop_back();
            node.key() = c.m_id;
            found = m_byId.insert(std::move(node)).position;
        }
    }
    Entry& entry = found->second;
    entry = {&c, rb, rb ? &rb->sceneObject() : nullptr};
    if (c.m_id >= m_entryById.size()) m_entryById.resize(size_t(c.m_id) + 1, nullptr);
    m_entryById[c.m_id] = &entry;
}

void PhysicsModule::RemoveFromWorld(Collider& c) {
    if (!c.m_id) return;
    if (m_world->HasCollider(c.m_id)) m_world->RemoveCollider(c.m_id);
    Unfollow(c.transform(), true);
    // Kept findable until the exits it causes have been delivered.
    m_retiring.push_back(c.m_id);
    c.m_id = 0;
    c.m_applied = nullptr;
    c.m_described = {};
    c.m_body = nullptr;
}

void PhysicsModule::Unfollow(Transform& t, bool collider) {
    TransformChanges::Unfollow(t);
    Carried* carried = m_carriers.Find(&t);
    if (!carried) return;
    // With several left, the walk looks at the components.
    if (collider) {
        --carried->colliders;
        carried->collider = nullptr;
    } else {
        --carried->bodies;
        carried->body = nullptr;
    }
    if (carried->colliders <= 0 && carried->bodies <= 0) m_carriers.Erase(&t);
}

bool PhysicsModule::InWorld(ColliderId id) const {
    Collider* c = Find(id);
    return c && c->m_id == id;
}

Collider* PhysicsModule::Find(ColliderId id) const {
    const Entry* e = Lookup(id);
    return e ? e->collider.get() : nullptr;
}


}  // namespace engine
