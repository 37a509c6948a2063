// The physics phase of the frame loop (engine-internal; game code uses the components and
// Physics). Inside each fixed step, after FixedUpdate: components' fields and transforms are
// copied into the world (a written transform teleports), the world steps once, dynamic bodies
// write their poses back to their transforms, and the step's trigger and collision messages are
// delivered: trigger exits, enters, stays, then collision exits, enters, stays.
//
// Delivery rules: a message goes to every behaviour (enabled or not, as long as it is awake and
// its object is active in the hierarchy) on the collider's object and on its attached
// rigidbody's object when that differs. A pair whose collider left the world during delivery
// gets no further enter or stay; its exit comes after the next step. Exits only follow a
// delivered enter, so every pair sees enter ... exit balanced.
#pragma once

#include <array>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/TransformChanges.h"
#include "engine/physics/Collision.h"
#include "engine/physics/detail/PhysicsWorld.h"
#include "engine/physics/detail/PointerMap.h"

namespace engine {

class Collider;
class Rigidbody;
class SceneObject;
class Transform;

class PhysicsModule : public EngineModule {
public:
    explicit PhysicsModule(Engine& engine);

    /// The running engine's module, created on first use; nullptr without an engine.
    static PhysicsModule* Current();
    /// The running engine's module if it exists.
    static PhysicsModule* Existing();

    detail::PhysicsWorld& world() { return *m_world; }
    void FixedStep(float dt) override;
    /// The next scene starts from a fresh world (replays rely on it), once the old one is empty.
    void SceneUnloading() override { m_freshWorldPending = true; }

    void Join(Rigidbody& body);
    void Leave(Rigidbody& body);
    void Join(Collider& collider);
    void Leave(Collider& collider);
    /// Brings the world up to date with transforms and fields, once per frame and step at most,
    /// so that many queries in a frame cost one sync.
    void PrepareQueries();
    /// Copies the component's fields into its world body if they changed.
    void ApplySettings(Rigidbody& body);
    /// The collider behind a world id (also shortly after it left the world), or nullptr.
    Collider* Find(detail::ColliderId id) const;

    // World-wide settings kept across engines and scenes (Physics::SetGravity and friends).
    static Vec3& Gravity();
    static std::array<uint32_t, 32>& LayerMatrix();

    /// What the module knows of a collider in (or shortly after leaving) the world.
    struct Entry {
        Ref<Collider> collider;
        Ref<Rigidbody> body;
        Ref<SceneObject> bodyObject;
    };

private:
    /// What the module keeps per transform that carries colliders or rigidbodies in the world
    /// (each of those follows its transform in the feed of changes): a walk over a changed
    /// subtree finds them here without looking at every component.
    struct Carried {
        int colliders = 0;
        Collider* collider = nullptr;  ///< the one collider, when there is exactly one
        int bodies = 0;
        Rigidbody* body = nullptr;  ///< the one rigidbody, when there is exactly one
    };
    static detail::BodySettings SettingsOf(const Rigidbody& body);
    /// The transform's world scale; a root's is its local one (read without a world pass).
    static const Vec3& LossyScale(const Transform& t);

    void ApplyGlobals();
    /// `listed`: MarkChanged's read was complete.
    void SyncBodies(bool listed);
    void SyncColliders(bool listed);
    void WriteBack();
    void Deliver(const std::vector<detail::ContactEvent>& events);
    /// Whether a behaviour on the collider's object or its body's object takes the message.
    static bool Listens(const Entry& side, unsigned messageBit);
    /// Notes what Listens would say for every message, as of now (see m_listenBits).
    void NoteListeners(const Collider& c, const Rigidbody* body);
    unsigned NotedListeners(detail::ColliderId id) const {
        return id < m_listenBits.size() ? m_listenBits[id] : Behaviour::AllContactMessages;
    }
    const Entry* Lookup(detail::ColliderId id) const {
        return id < m_entryById.size() ? m_entryById[id] : nullptr;
    }
    void Send(Collider& self, Collider& other, const detail::ContactEvent& e, bool flip);
    void AddToWorld(Collider& c);
    /// Undoes what joining noted on the transform for one collider (or rigidbody).
    void Unfollow(Transform& t, bool collider);
    void RemoveFromWorld(Collider& c);
    bool InWorld(detail::ColliderId id) const;
    Rigidbody* NearestBody(Collider& c) const;
    /// Everything but the pose, for the object's world scale; `center` gets the shape's centre
    /// in object space.
    detail::ColliderSettings DescribeKind(const Collider& c, const Rigidbody* body, const Vec3& scale,
                                          Vec3& center) const;
    detail::Pose DescribePose(const Collider& c, const Rigidbody* body, const Vec3& center) const;
    /// Notes what the collider's pose was worked out from, and whether that still holds.
    static void RememberDescribed(Collider& c, const Rigidbody* body, const Vec3& center);
    /// `root`: the collider's object has no parent; `scale`: its world scale.
    static bool SameAsDescribed(const Collider& c, const Rigidbody* body, bool root, const Vec3& scale,
                                const Vec3& center);
    /// Whether nothing the collider's world entry comes from changed since its last sync, the
    /// hierarchy and the set of bodies aside (the caller checks those for all colliders at once).
    bool SyncedInputsSame(const Collider& c) const;
    /// Brings one collider's world entry up to date (sameBodies: its nearest body is as found).
    void SyncCollider(Collider& c, bool sameBodies);
    /// Adds the collider to this sync's m_marked (once, if it is in the world).
    void Mark(Collider& c);
    /// Adds the body to this sync's m_markedBodies (once, if it is in the world).
    void Mark(Rigidbody& rb);
    /// Marks the colliders and bodies on the transform's own object.
    void MarkOn(const Transform& t);
    /// Marks the colliders and bodies on the transform's object and below it, leaving out the
    /// subtrees of transforms the same read handed out (each is walked from its own entry).
    void MarkBelow(const Transform& changed);
    /// Reads the feed of changed transforms and marks what lies on or below them; false when the
    /// read was not complete (then nothing is marked and every body and collider is compared).
    bool MarkChanged();
    /// Notes every input of the collider's world entry as of this sync (after NoteListeners).
    void RememberSynced(Collider& c) const;
    /// Both passes over the bodies and colliders, in one world pass of the transforms.
    void Sync();
    /// Whether the body's pose in the world is behind its transform, and if so puts it there.
    void SyncBody(Rigidbody& body);
    void RememberTransform(Rigidbody& body);
    /// Moves the colliders already in the world below the body's object onto the body, in the
    /// order a depth-first walk of that subtree finds them.
    void Adopt(Rigidbody& body, const SceneObject& object);

    void FreshWorldIfEmpty();

    std::unique_ptr<detail::PhysicsWorld> m_world;
    bool m_freshWorldPending = false;
    std::vector<Ref<Rigidbody>> m_bodies;    // in joining order
    std::vector<Ref<Collider>> m_colliders;  // in joining order
    std::unordered_map<detail::ColliderId, Entry> m_byId;
    // Nodes of m_byId whose colliders were retired, reused for the next ones to join.
    std::vector<std::unordered_map<detail::ColliderId, Entry>::node_type> m_spareEntries;
    // Leave(Rigidbody)'s list of the colliders it carried, kept for its capacity.
    std::vector<Ref<Collider>> m_carried;
    // The entries of m_byId by id, found in one load (ids are small and only grow in a world).
    std::vector<Entry*> m_entryById;
    // Per collider id, the contact messages its objects took at the last sync (all when not
    // known). Objects only ever take more, and only game code makes them: until the first
    // handler of a delivery runs, these are exact, and a stay nobody takes costs two loads.
    std::vector<unsigned> m_listenBits;
    std::vector<detail::ColliderId> m_retiring;  // left the world since the last step began
    std::vector<detail::ColliderId> m_retired;   // m_retiring as the step began (kept for its capacity)
    // Pairs whose enter was delivered, sorted; a vector so that a steady world allocates nothing.
    std::vector<std::pair<detail::ColliderId, detail::ColliderId>> m_entered;
    // Reused by every delivery (handlers never start another one).
    Collision m_collision;
    std::vector<Ref<Behaviour>> m_receivers;
    uint64_t m_steps = 0;
    uint64_t m_bodySet = 0;                       // changes whenever a rigidbody joins or leaves the world
    // The hierarchy and body set as of the last collider sync: while both stay, every collider's
    // nearest rigidbody is what that sync found.
    uint64_t m_syncedHierarchy = ~uint64_t(0);
    uint64_t m_syncedBodySet = ~uint64_t(0);
    std::pair<int, uint64_t> m_querySync{-1, 0};  // (frame, steps) of the last query-time sync
    // This module's place in the feed of changed transforms, what its last read handed out, the
    // walk over their subtrees, what the walk found there (in joining order) and the serial
    // they are marked with.
    TransformChanges::Cursor m_feed;
    std::vector<Transform*> m_changed;
    std::vector<const SceneObject*> m_walk;
    std::vector<Collider*> m_marked;
    std::vector<Rigidbody*> m_markedBodies;
    detail::PointerMap<Transform, Carried> m_carriers;
    uint64_t m_joins = 0;
    uint64_t m_syncSerial = 0;
};

}  // namespace engine
