#include "engine/physics/PhysicsModule.h"

#include <algorithm>
#include <cstring>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

using detail::BodySettings;
using detail::BodyType;
using detail::ColliderId;
using detail::ColliderSettings;
using detail::Pose;

namespace {

BodySettings SettingsOf(const Rigidbody& rb) {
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

Pose ParentPose(const Transform& t) {
    Transform* p = t.parent();
    return p ? Pose{p->position(), p->rotation()} : Pose{};
}

}  // namespace

PhysicsModule::PhysicsModule(Engine&) : m_world(std::make_unique<detail::PhysicsWorld>()) {
    ApplyGlobals();
    // Room for a race from the start (as the world reserves its own lists), so that the first
    // pickup or a late-joining collider does not make these grow mid-race. Ids only grow, so
    // a long session still doubles the id-indexed ones now and then.
    constexpr size_t PAIRS = 64, IDS = 1024;
    m_retiring.reserve(PAIRS);
    m_retired.reserve(PAIRS);
    m_entered.reserve(PAIRS);
    m_entryById.reserve(IDS);
    m_listenBits.reserve(IDS);
    m_marked.reserve(PAIRS);
    m_walk.reserve(PAIRS);
    m_changed.reserve(PAIRS);
}

void PhysicsModule::FreshWorldIfEmpty() {
    if (!m_freshWorldPending || !m_bodies.empty() || !m_colliders.empty()) return;
    m_freshWorldPending = false;
    m_world = std::make_unique<detail::PhysicsWorld>();
    m_byId.clear();
    m_entryById.clear();
    m_listenBits.clear();
    m_retiring.clear();
    m_entered.clear();
    ApplyGlobals();
}

PhysicsModule* PhysicsModule::Current() {
    Engine* e = Engine::TryGet();
    return e ? &e->GetModule<PhysicsModule>() : nullptr;
}

PhysicsModule* PhysicsModule::Existing() {
    Engine* e = Engine::TryGet();
    return e ? e->FindModule<PhysicsModule>() : nullptr;
}

Vec3& PhysicsModule::Gravity() {
    static Vec3 gravity{0, -9.81f, 0};
    return gravity;
}

std::array<uint32_t, 32>& PhysicsModule::LayerMatrix() {
    static std::array<uint32_t, 32> rows = [] {
        std::array<uint32_t, 32> r;
        r.fill(0xffffffffu);
        return r;
    }();
    return rows;
}

void PhysicsModule::ApplyGlobals() {
    if (m_world->Gravity() != Gravity()) m_world->SetGravity(Gravity());
    m_world->SetLayerMatrix(LayerMatrix());
}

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

namespace {

/// The transform's world scale; a root's is its local one (read without a world pass).
const Vec3& LossyScale(const Transform& t) {
    return t.parent() ? t.passLossyScale() : t.localScale();
}

}  // namespace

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

namespace {
template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
}  // namespace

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
    t.watcher = t.watchers++ == 0 ? &c : nullptr;
    t.NoteWatched();  // the next sync notes its listeners and inputs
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
    Transform& t = c.transform();
    --t.watchers;
    t.watcher = nullptr;  // with several, the walk looks at the components
    // Kept findable until the exits it causes have been delivered.
    m_retiring.push_back(c.m_id);
    c.m_id = 0;
    c.m_applied = nullptr;
    c.m_described = {};
    c.m_body = nullptr;
}

bool PhysicsModule::InWorld(ColliderId id) const {
    Collider* c = Find(id);
    return c && c->m_id == id;
}

Collider* PhysicsModule::Find(ColliderId id) const {
    const Entry* e = Lookup(id);
    return e ? e->collider.get() : nullptr;
}

void PhysicsModule::ApplySettings(Rigidbody& rb) {
    if (!rb.m_body) return;
    BodySettings s = SettingsOf(rb);
    if (!Same(s, *rb.m_applied)) m_world->SetBodySettings(rb.m_body, s);
}

void PhysicsModule::SyncBodies() {
    for (size_t i = 0; i < m_bodies.size(); ++i) {
        Rigidbody* rb = m_bodies[i].get();
        if (!rb || !rb->m_body) continue;
        ApplySettings(*rb);
        Transform& t = rb->transform();
        Transform* p = t.parent();
        const Vec3 parentPosition = p ? p->passPosition() : Vec3(0, 0, 0);
        const Quat parentRotation = p ? p->passRotation() : Quat(1, 0, 0, 0);
        bool moved =
            t.localPosition() != rb->m_syncedLocalPosition || t.localRotation() != rb->m_syncedLocalRotation ||
            parentPosition != rb->m_syncedParentPosition || parentRotation != rb->m_syncedParentRotation;
        if (!moved) continue;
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

inline void PhysicsModule::MarkOn(Transform& t) {
    t.walkMark = m_syncSerial;
    if (t.watchers == 1 && t.watcher) {
        Mark(*static_cast<Collider*>(t.watcher));  // only colliders watch
    } else if (t.watchers > 0) {
        for (const std::unique_ptr<Component>& comp : t.sceneObject().components())
            if (auto* c = dynamic_cast<Collider*>(comp.get())) Mark(*c);
    }
}

void PhysicsModule::MarkBelow(Transform& changed) {
    // A subtree already walked in this sync (its root listed too, or below an earlier entry)
    // is not walked again.
    if (changed.walkMark == m_syncSerial) return;
    if (changed.sceneObject().children().empty()) {  // most often: a leaf such as a coin's visual
        MarkOn(changed);
        return;
    }
    m_walk.clear();
    m_walk.push_back(&changed.sceneObject());
    while (!m_walk.empty()) {
        SceneObject* o = m_walk.back();
        m_walk.pop_back();
        Transform& t = o->transform();
        if (t.walkMark == m_syncSerial) continue;
        MarkOn(t);
        for (const std::unique_ptr<SceneObject>& child : o->children()) m_walk.push_back(child.get());
    }
}

inline bool PhysicsModule::SyncedInputsSame(const Collider& c) const {
    const Collider::Described& d = c.m_described;
    if (!d.synced) return false;
    const SceneObject& o = c.sceneObject();
    const Transform& t = o.transform();
    // The transform's world values come from its local ones and its parent's world values.
    const SceneObject* p = o.parentObject();
    if (p != d.parent || (p && p->transform().passVersion() != d.parentVersion)) return false;
    if (!SameBits(t.localPosition(), d.localPosition) || !SameBits(t.localRotation(), d.localRotation) ||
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

void PhysicsModule::SyncColliders() {
    // The nearest-body walk only matters after the hierarchy or the body set changed.
    const uint64_t hierarchy = Transform::hierarchyVersion();
    const bool sameHierarchy = hierarchy == m_syncedHierarchy;
    const bool sameBodies = m_bodySet == m_syncedBodySet;
    m_syncedHierarchy = hierarchy;
    m_syncedBodySet = m_bodySet;
    // Every input of a collider's world entry is a transform up its chain, a collider setting,
    // the layer or its objects' listeners, and each of those notes a change on the transform
    // list. With that list complete, only the colliders on or below a listed transform can
    // differ from what the world holds; they are visited in joining order, as the full pass
    // below visits them (a new parent lists the moved object, so a change of hierarchy only
    // reaches colliders below a listed transform). Without the list (the first sync, too many
    // writes to list) or after a change of the bodies, every collider is compared.
    const bool listed = Transform::TakeChanged(m_changesTaken, m_changed);
    ++m_syncSerial;
    if (sameBodies && listed) {
        m_marked.clear();
        for (Transform* t : m_changed)
            if (t && !t->sceneObject().IsDestroying()) MarkBelow(*t);
        std::sort(m_marked.begin(), m_marked.end(),
                  [](const Collider* a, const Collider* b) { return a->m_joined < b->m_joined; });
        for (Collider* c : m_marked)
            if (c->m_id) SyncCollider(*c, sameHierarchy);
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
    SyncBodies();
    SyncColliders();
}

void PhysicsModule::WriteBack() {
    for (size_t i = 0; i < m_bodies.size(); ++i) {
        Rigidbody* rb = m_bodies[i].get();
        if (!rb || !rb->m_body || rb->isKinematic) continue;
        // A body that slept through the step is where its transform already says.
        Pose pose;
        if (!m_world->PoseIfMoved(rb->m_body, pose)) continue;
        Transform& t = rb->transform();
        t.SetPosition(pose.position);
        t.SetRotation(pose.rotation);
        RememberTransform(*rb);
    }
}

void PhysicsModule::PrepareQueries() {
    std::pair<int, uint64_t> stamp{Time::frameCount(), m_steps};
    if (stamp == m_querySync) return;
    m_querySync = stamp;
    Sync();
}

void PhysicsModule::FixedStep(float dt) {
    ++m_steps;
    FreshWorldIfEmpty();
    ApplyGlobals();
    m_retired.clear();
    m_retired.swap(m_retiring);
    Sync();
    const std::vector<detail::ContactEvent>& events = m_world->Step(dt);
    WriteBack();
    Deliver(events);
    for (ColliderId id : m_retired) {
        if (InWorld(id)) continue;
        auto node = m_byId.extract(id);
        if (node.empty()) continue;
        m_entryById[id] = nullptr;
        node.mapped() = {};
        m_spareEntries.push_back(std::move(node));
    }
}

}  // namespace engine
