// Private to engine/physics: the Bullet side of PhysicsWorld. Only .cpp files of this area
// include it.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "engine/physics/detail/BulletMemory.h"
#include "engine/physics/detail/CapsuleBoxAlgorithm.h"
#include "engine/physics/detail/IdTable.h"
#include "engine/physics/detail/PhysicsWorld.h"

namespace engine::detail {

struct BodyRec;
struct ColliderRec;

/// Which Bullet shape class MakeShape builds for the settings: box, sphere, capsule along x, y, z.
constexpr size_t SHAPE_KINDS = 5;
inline size_t ShapeKind(const ShapeSettings& s) {
    switch (s.type) {
        case ShapeType::Box:
            return 0;
        case ShapeType::Sphere:
            return 1;
        case ShapeType::Capsule:
            return s.axis == 0 ? 2 : s.axis == 2 ? 4 : 3;
    }
    return 0;
}

/// Things of one kind left over for reuse. It keeps room for every one ever made, so that
/// putting one back never allocates.
template <class T>
class SpareList {
public:
    /// One to reuse, or null (then the caller makes one and calls Made).
    std::unique_ptr<T> Take() {
        if (m_list.empty()) return nullptr;
        std::unique_ptr<T> t = std::move(m_list.back());
        m_list.pop_back();
        return t;
    }
    void Made() {
        ++m_made;
        if (m_list.capacity() < m_made) m_list.reserve(std::max(m_made, 2 * m_list.capacity()));
    }
    void Put(std::unique_ptr<T> t) {
        if (t) m_list.push_back(std::move(t));
    }

private:
    std::vector<std::unique_ptr<T>> m_list;
    size_t m_made = 0;
};

/// The object frame's rotation (see ObjectFrame) as a quaternion, worked out again only when
/// the body's basis differs in a bit from last time (the frame's basis does not depend on the
/// centre of mass); most bodies never turn, or turn only now and then.
struct RotationCache {
    btScalar key[9] = {};
    bool valid = false;
    btQuaternion rotation = btQuaternion::getIdentity();

    const btQuaternion& Of(const btMatrix3x3& basis) {
        bool same = valid;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                const btScalar v = basis[r][c];
                same = same && std::memcmp(&v, &key[r * 3 + c], sizeof v) == 0;
                key[r * 3 + c] = v;
            }
        if (!same) {
            valid = true;
            FrameBasis(basis).getRotation(rotation);
        }
        return rotation;
    }

    /// The basis of body * btTransform(identity quaternion, x), bit for bit. Each of its entries
    /// is r * 1 + s * 0 + t * 0 (in some order) with the body's r, s, t: that is r itself
    /// whenever r, s, t are finite and r is not zero. Only then is the product skipped.
    static btMatrix3x3 FrameBasis(const btMatrix3x3& b) {
        static const btMatrix3x3 unit = btTransform(btQuaternion::getIdentity()).getBasis();
        static const bool exactUnit = [] {
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    if (unit[r][c] != (r == c ? btScalar(1) : btScalar(0))) return false;
            return true;
        }();
        bool plain = exactUnit;
        for (int r = 0; r < 3 && plain; ++r)
            for (int c = 0; c < 3 && plain; ++c) plain = b[r][c] != 0 && std::isfinite(b[r][c]);
        return plain ? b : b * unit;
    }
};

/// What every Bullet collision object of ours points to through its user pointer.
struct ObjectRec {
    BodyRec* owner = nullptr;       ///< the rigidbody it belongs to or moves with; null if static
    ColliderRec* single = nullptr;  ///< set when the object holds exactly one collider (static, trigger)
    bool trigger = false;
    uint32_t layerBits = 0;  ///< the layers of its colliders
};

struct BodyRec {
    BodyId id = 0;
    BodySettings settings;
    /// The body's shape unless it is a single collider turned like the body (then that one).
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> rb;
    ObjectRec obj;
    std::vector<ColliderId> solids;    ///< compound children, in child order
    std::vector<ColliderId> triggers;  ///< own objects that follow the body
    /// The centre of mass in the object's frame. Bullet's body frame sits there (unrotated), so
    /// a body spins about its colliders' centre, not its object's pivot.
    btVector3 com{0, 0, 0};
    btVector3 preStepVelocity{0, 0, 0};
    btTransform preStepTransform = btTransform::getIdentity();
    bool activeBeforeStep = true;
    /// The drag values and step the body's Bullet damping was worked out for.
    float dampedDrag = -1, dampedAngularDrag = -1, dampedStep = -1;
    /// Most bodies never turn, or turn only now and then.
    RotationCache objectRotation;
};

/// The object's frame from Bullet's body frame, and back.
inline btTransform ObjectFrame(const BodyRec& b) {
    return b.rb->getWorldTransform() * btTransform(btQuaternion::getIdentity(), -b.com);
}
inline btTransform BodyFrame(const BodyRec& b, const btTransform& objectFrame) {
    return objectFrame * btTransform(btQuaternion::getIdentity(), b.com);
}

struct ColliderRec {
    ColliderId id = 0;
    ColliderSettings settings;
    std::unique_ptr<btCollisionShape> shape;
    // Only for colliders that are objects of their own (static or trigger).
    std::unique_ptr<btRigidBody> object;
    ObjectRec obj;
};

// Bodies falling asleep too eagerly (Bullet's defaults are 0.8 units/s) would leave a racer
// stuck behind a gate frozen in place; only genuinely resting bodies sleep.
constexpr float SLEEP_LINEAR = 0.02f;
constexpr float SLEEP_ANGULAR = 0.02f;
constexpr float MIN_MASS = 1e-7f;

/// Set-up shared by every collision object of ours. Only points at contact (within float noise
/// of it) become constraints: Bullet's default also turns nearby separated points into
/// speculative ones, and at the seam of two ground boxes those see the next box's edge ahead
/// and throw a sliding racer up or stop it. Exactly zero would drop a resting contact that has
/// just been pushed out to +1e-7 and let the body fall for a step.
inline void PrepareObject(btRigidBody& object) {
    object.setContactProcessingThreshold(1e-5f);
    object.setSleepingThresholds(SLEEP_LINEAR, SLEEP_ANGULAR);
}

inline btVector3 ToBt(const Vec3& v) {
    return {v.x, v.y, v.z};
}
inline Vec3 FromBt(const btVector3& v) {
    return {float(v.x()), float(v.y()), float(v.z())};
}
inline btQuaternion ToBt(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat FromBt(const btQuaternion& q) {
    return Quat(float(q.w()), float(q.x()), float(q.y()), float(q.z()));
}
inline btTransform ToBt(const Pose& p) {
    return btTransform(ToBt(p.rotation), ToBt(p.position));
}
inline Pose FromBt(const btTransform& t) {
    return {FromBt(t.getOrigin()), FromBt(t.getRotation())};
}

/// once a step's contacts are read they are released before anything can remove a body.
class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void ReleasePredictiveContacts() { releasePredictiveContacts(); }
};

/// Bullet's default pools hold 4,096 contact manifolds and as many collision algorithms (about
/// 4 MB, zeroed at start-up); a race keeps far fewer pairs close at once. Past a pool Bullet
/// takes memory from the heap, so a larger scene still works, only slower to make pairs.
inline btDefaultCollisionConstructionInfo PoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 1024;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
    return info;
}

struct PhysicsWorld::Impl {
    Impl();
    ~Impl();

    // Declared in the order they must be built (and destroyed in reverse).
    /// Bullet's memory comes from BulletMemory before any of the members below takes some.
    struct MemoryHook {
        MemoryHook() { BulletMemory::Install(); }
    } memoryHook;
    btDefaultCollisionConfiguration config{PoolSizes()};
    btCollisionDispatcher dispatcher{&config};
    /// A racer resting on the ground is a capsule on boxes: that pair gets its own algorithm.
    CapsuleBoxFunctions capsuleBox{config, dispatcher};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    DynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::unique_ptr<btOverlapFilterCallback> filter;

    btVector3 gravity{0, -9.81f, 0};
    std::array<uint32_t, 32> layerMatrix;
    BodyId nextBody = 1;
    ColliderId nextCollider = 1;
    IdTable<BodyRec> bodies;
    IdTable<ColliderRec> colliders;

    // What bodies and colliders that left the world leave behind, for the next ones to join: a
    // pooled object that leaves and joins again (a shot) then costs no allocation of ours. Each
    // is reset to the state of a new one when it is taken; the lists only hold what the world
    // held at its fullest.
    SpareList<BodyRec> spareBodies;
    SpareList<ColliderRec> spareColliders;
    SpareList<btRigidBody> spareObjects;
    SpareList<btCompoundShape> spareCompounds;  ///< without children
    std::array<SpareList<btCollisionShape>, SHAPE_KINDS> spareShapes;

    /// A touching pair. Its points sit in `points` (the current step's pairs only).
    struct Touch {
        uint64_t key = 0;  ///< a << 32 | b, so that pairs sort by (a, b)
        bool trigger = false;
        bool known = false;  ///< current pairs: touching before this step; previous: still touching
        uint32_t first = 0, count = 0;
        Vec3 relativeVelocity{0, 0, 0};
        btScalar closest = 0;
    };
    std::vector<Touch> touching;  ///< pairs touching after the last step, sorted by key
    std::vector<ContactPoint> points;
    std::vector<ContactEvent> events;
    // Every step rebuilds the lists above from these; all keep their capacity, so a steady world
    // allocates nothing: the last step's pairs, and one record per pair and manifold with the
    // order it is merged in.
    std::vector<Touch> previous;
    std::vector<Touch> groups;
    struct Order {
        uint64_t key;
        uint32_t group;
        bool operator<(const Order& o) const { return key != o.key ? key < o.key : group < o.group; }
    };
    std::vector<Order> order;
    std::vector<uint64_t> groupKeys;  ///< the groups' keys, in the order `order` was made for
    std::vector<uint32_t> sorted;     ///< current pairs by event kind

    std::unique_ptr<BodyRec> NewBody();
    std::unique_ptr<ColliderRec> NewCollider();
    /// A collision object as new as a freshly made one.
    std::unique_ptr<btRigidBody> NewObject(const btRigidBody::btRigidBodyConstructionInfo& info);
    std::unique_ptr<btCompoundShape> NewCompound();
    std::unique_ptr<btCollisionShape> NewShape(const ShapeSettings& shape);
    /// Only for what no longer takes part in the world (out of it, or no object's shape).
    void Recycle(std::unique_ptr<btCompoundShape> compound);
    void Recycle(std::unique_ptr<btCollisionShape> shape, const ShapeSettings& settings);
    void Recycle(std::unique_ptr<BodyRec> body);
    void Recycle(std::unique_ptr<ColliderRec> collider);

    BodyRec& Body(BodyId id) const;
    ColliderRec& Collider(ColliderId id) const;
    bool ShouldPair(const ObjectRec& a, const ObjectRec& b) const;
    ColliderId ColliderOf(const ObjectRec& obj, int childIndex) const;

    void ApplyBodySettings(BodyRec& body);
    void RebuildCompound(BodyRec& body);
    /// Puts a collision object of ours into the world, or takes it out. A static object (a
    /// collider of no body) goes into the broadphase only, not Bullet's list of objects: every
    /// step walks that list several times over (bounds, islands, kinematic state), and a
    /// static object, asleep from the start, takes part in none of it. Its pairs, contacts and
    /// queries come through the broadphase as before.
    void AddObject(btRigidBody& object);
    void RemoveObject(btRigidBody& object);
    /// Takes the object out of the world and puts it back, so its pairs are filtered anew.
    void Readd(btRigidBody& object);
    void SyncTriggers(BodyRec& body);
    /// Wakes every body in contact with `object`: sleeping bodies never notice a support that
    /// moved or went away.
    void WakeContacts(const btCollisionObject& object);
    void ClampFastMotion(BodyRec& body);
    void CollectTouching();
    void Diff();
};

/// A Bullet shape for the settings; margins kept small so boxes keep their corners sharp. Built
/// in `reuse` when given (it must be a shape of the same ShapeKind).
std::unique_ptr<btCollisionShape> MakeShape(const ShapeSettings& shape,
                                            std::unique_ptr<btCollisionShape> reuse = nullptr);

}  // namespace engine::detail
