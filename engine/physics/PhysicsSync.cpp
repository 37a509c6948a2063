// Bringing the physics world up to date with the scene before a step or a query: the bodies'
// poses and settings, and the colliders' shapes, poses and settings, visiting only what the
// feed of changed transforms (TransformChanges) leads to.
#include <algorithm>

#include "engine/core/SameBits.h"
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

namespace {

bool Same(const BodySettings& a, const BodySettings& b) {
    return a.type == b.type && a.mass == b.mass && a.drag == b.drag && a.angularDrag == b.angularDrag &&
           a.useGravity == b.useGravity && a.constraints == b.constraints &&
           a.collisionDetection == b.collisionDetection;
}

bool SameShape(const detail::ShapeSettings& a, const detail::ShapeSettings& b) {
    return a.type == b.type && a.halfExtents == b.halfExtents && a.radius == b.radius &&
           a.height == b.height && a.axis == b.axis;
}

/// Equal in everything but the shape's size and the pose.
bool SameKind(const ColliderSettings& a, const ColliderSettings& b) {
    return a.shape.type == b.shape.type && a.body == b.body && a.isTrigger == b.isTrigger &&
           a.layer == b.layer && a.friction == b.friction && a.bounciness == b.bounciness;
}

}  // namespace

const Vec3& PhysicsModule::LossyScale(const Transform& t) {
    return t.parent() ? t.passLossyScale() : t.localScale();
}

ColliderSettings PhysicsModule::DescribeKind(const Collider& c, const Rigidbody* body, const Vec3& scale,
                                             Vec3& center) const {
    ColliderSettings s;
    c.DescribeShape(s.shape, scale, center);
    s.isTrigger = c.m_isTrigger;
    s.layer = c.sceneObject().layer();
    s.friction = c.m_friction;
    s.bounciness = c.m_bounciness;
    if (body) s.body = body->m_body;
    return s;
}

Pose PhysicsModule::DescribePose(const Collider& c, const Rigidbody* body, const Vec3& center) const {
    const Transform& t = c.transform();
    if (!body) {
        // A root's world values are its local ones, bit for bit as the world pass has them.
        if (!t.parent()) return {Vec3(t.localMatrix() * Vec4(center, 1.0f)), t.localRotation()};
        return {Vec3(t.passLocalToWorld() * Vec4(center, 1.0f)), t.passRotation()};
    }
    // Relative to the body, from local values only: the same result every step while nothing
    // below the body moves, however the body itself moves.
    Mat4 m(1.0f);
    Quat q(1, 0, 0, 0);
    for (const Transform* x = &t; x && x != &body->transform(); x = x->parent()) {
        m = x->localMatrix() * m;
        q = x->localRotation() * q;
    }
    const Vec3& bodyScale = LossyScale(body->transform());
    return {bodyScale * Vec3(m * Vec4(center, 1.0f)), glm::normalize(q)};
}

void PhysicsModule::RememberDescribed(Collider& c, const Rigidbody* body, const Vec3& center) {
    const Transform& t = c.transform();
    Collider::Described& d = c.m_described;
    d.center = center;
    d.onBody = body && &body->transform() == &t;
    d.root = !t.parent();
    d.scale = LossyScale(t);
    d.position = t.localPosition();
    d.rotation = t.localRotation();
    d.version = d.onBody || d.root ? 0 : t.passVersion();
}

bool PhysicsModule::SameAsDescribed(const Collider& c, const Rigidbody* body, bool root, const Vec3& scale,
                                    const Vec3& center) {
    const Transform& t = c.transform();
    const Collider::Described& d = c.m_described;
    const bool onBody = body && &body->transform() == &t;
    if (onBody != d.onBody || root != d.root || !SameBits(center, d.center)) return false;
    // Every input of the pose: on the body's own object only the scale and the centre; a root's
    // local values; otherwise its world values, which change together with the pass version.
    if (onBody) return SameBits(scale, d.scale);
    if (root)
        return SameBits(t.localPosition(), d.position) && SameBits(t.localRotation(), d.rotation) &&
               SameBits(t.localScale(), d.scale);
    return t.passVersion() == d.version;
}

namespace {

/// Same(SettingsOf(rb), a), field by field, without building the settings (every body, every sync).
bool Unchanged(const Rigidbody& rb, const BodySettings& a) {
    return a.type == (rb.isKinematic ? BodyType::Kinematic : BodyType::Dynamic) && a.mass == rb.mass &&
           a.drag == rb.drag && a.angularDrag == rb.angularDrag && a.useGravity == rb.useGravity &&
           a.constraints == rb.constraints && a.collisionDetection == rb.collisionDetection;
}

}  // namespace

void PhysicsModule::ApplySettings(Rigidbody& rb) {
    if (!rb.m_body || Unchanged(rb, *rb.m_applied)) return;
    BodySettings s = SettingsOf(rb);
    if (!Same(s, *rb.m_applied)) m_world->SetBodySettings(rb.m_body, s);
}

void PhysicsModule::SyncBodies(bool listed) {
    // The settings are polled (see Rigidbody.h); the pose only where the feed led.
    for (size_t i = 0; i < m_bodies.size(); ++i) {
        Rigidbody* rb = m_bodies[i].get();
        if (!rb || !rb->m_body) continue;
        ApplySettings(*rb);
        if (!listed) SyncBody(*rb);
    }
    if (!listed) return;
    for (Rigidbody* rb : m_markedBodies)
        if (rb->m_body) SyncBody(*rb);
}

void PhysicsModule::SyncBody(Rigidbody& body) {
    Rigidbody* rb = &body;
    Transform& t = rb->transform();
    Transform* p = t.parent();
    const Vec3 parentPosition = p ? p->passPosition() : Vec3(0, 0, 0);
    const Quat parentRotation = p ? p->passRotation() : Quat(1, 0, 0, 0);
    bool moved =
        t.localPosition() != rb->m_syncedLocalPosition || t.localRotation() != rb->m_syncedLocalRotation ||
        parentPosition != rb->m_syncedParentPosition || parentRotation != rb->m_syncedParentRotation;
    if (!moved) return;
    Pose pose{t.passPosition(), t.passRotation()};
    if (rb->isKinematic)
        m_world->MoveKinematic(rb->m_body, pose);
    else
        m_world->Teleport(rb->m_body, pose);
    rb->m_syncedLocalPosition = t.localPosition();
    rb->m_syncedLocalRotation = t.localRotation();
    rb->m_syncedParentPosition = parentPosition;
    rb->m_syncedParentRotation = parentRotation;
}

void PhysicsModule::NoteListeners(const Collider& c, const Rigidbody* body) {
    unsigned bits = c.sceneObject().contactMessages();
    if (body) bits |= body->sceneObject().contactMessages();
    if (c.m_id >= m_listenBits.size()) m_listenBits.resize(size_t(c.m_id) + 1, Behaviour::AllContactMessages);
    m_listenBits[c.m_id] = bits;
}

void PhysicsModule::Mark(Collider& c) {
    if (!c.m_id || c.m_markedIn == m_syncSerial) return;
    c.m_markedIn = m_syncSerial;
    m_marked.push_back(&c);
}

void PhysicsModule::Mark(Rigidbody& rb) {
    if (!rb.m_body || rb.m_markedIn == m_syncSerial) return;
    rb.m_markedIn = m_syncSerial;
    m_markedBodies.push_back(&rb);
}

inline void PhysicsModule::MarkOn(const Transform& t) {
    if (!TransformChanges::Followed(t)) return;  // most transforms carry nothing of ours
    Carried* carried = m_carriers.Find(&t);
    if (!carried) return;
    if (carried->colliders == 1 && carried->collider) {
        Mark(*carried->collider);
    } else if (carried->colliders > 0) {
        for (const std::unique_ptr<Component>& comp : t.sceneObject().components())
            if (auto* c = dynamic_cast<Collider*>(comp.get())) Mark(*c);
    }
    if (carried->bodies == 1 && carried->body) {
        Mark(*carried->body);
    } else if (carried->bodies > 0) {
        for (const std::unique_ptr<Component>& comp : t.sceneObject().components())
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get())) Mark(*rb);
    }
}
void PhysicsModule::MarkBelow(const Transform& changed) {
    // Most often a leaf such as a coin, or an object with nothing of ours below it (a racer
    // with its animated bones).
    if (changed.sceneObject().children().empty() || !TransformChanges::FollowedBelow(changed)) {
        MarkOn(changed);
        return;
    }
    // Each object is walked once: a child the same read handed out is walked from its own entry
    // (MarkChanged walks every entry but those being destroyed), so no subtree is walked twice
    // however many of its transforms changed (a racer's animated bones).
    m_walk.clear();
    m_walk.push_back(&changed.sceneObject());
    while (!m_walk.empty()) {
        const SceneObject* o = m_walk.back();
        m_walk.pop_back();
        MarkOn(o->transform());
        for (const std::unique_ptr<SceneObject>& child : o->children()) {
            const Transform& c = child->transform();
            if ((!TransformChanges::InLatestRead(c) || child->IsDestroying()) &&
                (TransformChanges::Followed(c) || TransformChanges::FollowedBelow(c)))
                m_walk.push_back(child.get());
        }
    }
}

bool PhysicsModule::MarkChanged() {
    ++m_syncSerial;
    m_marked.clear();
    m_markedBodies.clear();
    if (!TransformChanges::Read(m_feed, m_changed)) return false;
    for (const Transform* t : m_changed)
        if (!t->sceneObject().IsDestroying()) MarkBelow(*t);
    // Visited in joining order, as the full passes visit them.
    std::sort(m_marked.begin(), m_marked.end(),
              [](const Collider* a, const Collider* b) { return a->m_joined < b->m_joined; });
    std::sort(m_markedBodies.begin(), m_markedBodies.end(),
              [](const Rigidbody* a, const Rigidbody* b) { return a->m_joined < b->m_joined; });
    return true;
}
inline bool PhysicsModule::SyncedInputsSame(const Collider& c) const {
    const Collider::Described& d = c.m_described;
    if (!d.synced) return false;
    const SceneObject& o = c.sceneObject();
    const Transform& t = o.transform();
    // The transform's world values come from its local ones and its parent's world values.
    const SceneObject* p = o.parentObject();
    if (p != d.parent || (p && p->transform().passVersion() != d.parentVersion)) return false;
    // On its rigidbody's own object the entry is relative to the body: where the object is
    // does not enter it, only its scale (the body's pose reaches the world through the body).
    // That is the racers' and shots' colliders after every step's write-back.
    if ((!d.onBody && (!SameBits(t.localPosition(), d.localPosition) || !SameBits(t.localRotation(), d.localRotation))) ||
        !SameBits(t.localScale(), d.localScale))
        return false;
    if (c.m_isTrigger != d.isTrigger || o.layer() != d.layer || !SameBits(c.m_friction, d.friction) ||
        !SameBits(c.m_bounciness, d.bounciness))
        return false;
    unsigned listeners = o.contactMessages();
    if (c.m_nearest) listeners |= c.m_nearest->sceneObject().contactMessages();
    if (listeners != d.listeners) return false;
    return c.SameShapeInputs(d.shape);
}

void PhysicsModule::RememberSynced(Collider& c) const {
    Collider::Described& d = c.m_described;
    const SceneObject& o = c.sceneObject();
    const Transform& t = o.transform();
    d.synced = true;
    d.parent = o.parentObject();
    d.parentVersion = d.parent ? d.parent->transform().passVersion() : 0;
    d.localPosition = t.localPosition();
    d.localRotation = t.localRotation();
    d.localScale = t.localScale();
    d.isTrigger = c.m_isTrigger;
    d.layer = o.layer();
    d.friction = c.m_friction;
    d.bounciness = c.m_bounciness;
    d.listeners = NotedListeners(c.m_id);
    c.ReadShapeInputs(d.shape);
}

void PhysicsModule::SyncColliders(bool listed) {
    // The nearest-body walk only matters after the hierarchy or the body set changed.
    const uint64_t hierarchy = Transform::hierarchyVersion();
    const bool sameHierarchy = hierarchy == m_syncedHierarchy;
    const bool sameBodies = m_bodySet == m_syncedBodySet;
    m_syncedHierarchy = hierarchy;
    m_syncedBodySet = m_bodySet;
    // Every input of a collider's world entry is a transform up its chain, a collider setting,
    // the layer, its objects' listeners or its nearest rigidbody, and each of those notes a
    // change in the feed (a rigidbody joining or leaving notes its own transform, and only the
    // colliders below it can have it as their nearest one). With the read complete, only the
    // colliders on or below a transform it handed out can differ from what the world holds (a
    // new parent notes the moved object, so a change of hierarchy only reaches colliders below
    // a noted transform). They are visited in joining order, as the full pass below visits
    // them. Without it (the first sync, too many writes to list) every collider is compared.
    if (listed) {
        for (Collider* c : m_marked)
            if (c->m_id) SyncCollider(*c, sameBodies && sameHierarchy);
        return;
    }
    for (size_t i = 0; i < m_colliders.size(); ++i) {
        Collider* c = m_colliders[i].get();
        if (c && c->m_id) SyncCollider(*c, sameBodies && sameHierarchy);
    }
}
void PhysicsModule::SyncCollider(Collider& collider, bool sameBodies) {
    Collider* c = &collider;
    if (sameBodies && SyncedInputsSame(*c)) return;
    Rigidbody* rb = NearestBody(*c);
    const Transform& t = c->transform();
    const bool root = !t.parent();
    const Vec3& scale = root ? t.localScale() : t.passLossyScale();
    Vec3 center;
    ColliderSettings now = DescribeKind(*c, rb, scale, center);
    const ColliderSettings& applied = *c->m_applied;
    if (!SameKind(now, applied) || rb != c->m_body.get()) {
        RemoveFromWorld(*c);
        AddToWorld(*c);
        NoteListeners(*c, c->m_body.get());
        RememberSynced(*c);
        return;
    }
    NoteListeners(*c, rb);
    RememberSynced(*c);
    // A growing or shrinking collider (a scale animation) keeps its pairs.
    if (!SameShape(now.shape, applied.shape)) m_world->SetColliderShape(c->m_id, now.shape);
    // The pose is worked out again only when one of its inputs changed.
    if (SameAsDescribed(*c, rb, root, scale, center)) return;
    RememberDescribed(*c, rb, center);
    now.pose = DescribePose(*c, rb, center);
    if (now.pose.position != applied.pose.position || now.pose.rotation != applied.pose.rotation)
        m_world->SetColliderPose(c->m_id, now.pose);
}

void PhysicsModule::Sync() {
    Transform::BeginWorldPass();
    const bool listed = MarkChanged();
    SyncBodies(listed);
    SyncColliders(listed);
}
}  // namespace engine
