// The rigid-body world behind the physics components: bodies, colliders, layers, one step at a
// time, the touching-pair diff after each step, and nearest-hit queries. Bullet lives behind it;
// this header names no Bullet type. Ids are small integers handed out in creation order, so two
// worlds built in the same order behave bit for bit the same.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/math/Math.h"
#include "engine/physics/PhysicsEnums.h"

namespace engine::detail {

using BodyId = uint32_t;      ///< 0 = none
using ColliderId = uint32_t;  ///< 0 = none

enum class BodyType : uint8_t { Dynamic, Kinematic };

struct Pose {
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
};

struct BodySettings {
    BodyType type = BodyType::Dynamic;
    float mass = 1;
    float drag = 0;             ///< velocity *= 1 / (1 + drag * step) every step
    float angularDrag = 0.05f;  ///< the same for the angular velocity
    bool useGravity = true;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    CollisionDetectionMode collisionDetection = CollisionDetectionMode::Discrete;
};

enum class ShapeType : uint8_t { Box, Sphere, Capsule };

/// A collider's shape in final (already scaled) world units.
struct ShapeSettings {
    ShapeType type = ShapeType::Box;
    Vec3 halfExtents{0.5f, 0.5f, 0.5f};  ///< box
    float radius = 0.5f;                 ///< sphere, capsule
    float height = 2;                    ///< capsule, end to end (a sphere when <= 2 * radius)
    int axis = 1;                        ///< capsule: 0 = x, 1 = y, 2 = z
};

struct ColliderSettings {
    ShapeSettings shape;
    /// The rigidbody it moves with, or 0 for a static collider.
    BodyId body = 0;
    /// Relative to the body when attached, else in the world. Includes the collider's centre.
    Pose pose;
    bool isTrigger = false;
    int layer = 0;
    float friction = 0.6f;
    float bounciness = 0;
};

struct ContactPoint {
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 0, 0};  ///< from collider b towards collider a
    float separation = 0;  ///< <= 0: touching or inside; up to 0.01 while a resting pair stays
};

enum class ContactPhase : uint8_t { Enter, Stay, Exit };

/// One touching-pair change after a step. Seen from `a`; swap and negate for `b`'s view.
struct ContactEvent {
    ContactPhase phase = ContactPhase::Enter;
    bool trigger = false;
    ColliderId a = 0, b = 0;
    std::span<const ContactPoint> contacts;  ///< empty for triggers and exits; valid until the next Step
    Vec3 relativeVelocity{0, 0, 0};      ///< velocity of b's body minus a's, before the step
};

struct QueryHit {
    ColliderId collider = 0;
    Vec3 point{0, 0, 0};  ///< on the surface that was hit
    Vec3 normal{0, 0, 0};
    float distance = 0;  ///< along the direction, from the origin (the sphere's centre for sweeps)
};

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void SetGravity(const Vec3& gravity);
    Vec3 Gravity() const;

    /// All pairs of layers collide by default; the matrix is symmetric.
    void SetLayerCollision(int layerA, int layerB, bool collide);
    bool LayersCollide(int layerA, int layerB) const;
    /// Row i holds the layers that layer i collides with.
    void SetLayerMatrix(const std::array<uint32_t, 32>& rows);

    BodyId CreateBody(const BodySettings& settings, const Pose& pose);
    /// Removes the body and every collider attached to it.
    void DestroyBody(BodyId body);
    /// A body that stops being kinematic starts at rest.
    void SetBodySettings(BodyId body, const BodySettings& settings);
    const BodySettings& GetBodySettings(BodyId body) const;

    Pose GetPose(BodyId body) const;
    /// GetPose, unless the body slept through the last step (then its pose is what it was
    /// before, and this returns false).
    bool PoseIfMoved(BodyId body, Pose& pose) const;
    /// Puts the body there at once, keeping its velocity (no sweep, no kinematic velocity).
    void Teleport(BodyId body, const Pose& pose);
    /// Kinematic bodies: reach this pose during the next step, pushing what is in the way.
    void MoveKinematic(BodyId body, const Pose& pose);

    Vec3 GetVelocity(BodyId body) const;
    void SetVelocity(BodyId body, const Vec3& velocity);
    Vec3 GetAngularVelocity(BodyId body) const;  ///< radians per second
    void SetAngularVelocity(BodyId body, const Vec3& radiansPerSecond);
    void AddForce(BodyId body, const Vec3& force, ForceMode mode);
    void AddTorque(BodyId body, const Vec3& torque, ForceMode mode);
    bool IsSleeping(BodyId body) const;
    void WakeUp(BodyId body);

    ColliderId AddCollider(const ColliderSettings& settings);
    void RemoveCollider(ColliderId collider);
    /// A new size (or shape) in place: the collider keeps its id, so its pairs keep touching.
    void SetColliderShape(ColliderId collider, const ShapeSettings& shape);
    /// Static colliders: a world pose (teleport). Attached ones: the pose relative to the body.
    void SetColliderPose(ColliderId collider, const Pose& pose);
    const ColliderSettings& GetColliderSettings(ColliderId collider) const;
    bool HasCollider(ColliderId collider) const;
    /// The collider's pose in the world now.
    Pose GetColliderWorldPose(ColliderId collider) const;

    /// One simulation step of `dt` seconds, then the touching-pair diff. A pair starts touching
    /// with a contact at or inside zero distance and stays touching while one remains within
    /// 0.01 (resting contact hovers around zero and would otherwise flicker). The events come in
    /// this order: trigger exits, enters, stays, then collision exits, enters, stays. The list
    /// stays valid until the next Step.
    const std::vector<ContactEvent>& Step(float dt);

    bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t layerMask,
                 QueryTriggerInteraction triggers, QueryHit& hit) const;
    /// Nothing is reported for a collider the sphere already overlaps at its start.
    bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                    uint32_t layerMask, QueryTriggerInteraction triggers, QueryHit& hit) const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace engine::detail
