// A rigid body: moves its object's transform under forces, gravity and contacts.
//
// The body is in the world while the component's object is active in the hierarchy. Colliders
// on this object and on its children (up to a nearer rigidbody) are its shape. The fields are
// read before every physics step, so writing them at any time takes effect for the next step
// (and at once for the calls below). Writing the transform teleports the body before the next
// step; a kinematic body is moved to its transform during the step and pushes what it meets.
// The body turns about the centre of its colliders. A body that stops being kinematic starts at
// rest; one that leaves the world keeps its velocities for when it joins again.
//
// The settings below are plain fields, polled: the physics sync compares them with what the
// world holds for every body before each step and query (seven loads and compares a body, a
// handful of bodies in a race), and content, the inspector-like field tables and game code all
// write them directly. The pose is not polled: the transform's setters note it in the feed of
// changed transforms, and the sync looks only at bodies on or below a changed transform.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/physics/PhysicsEnums.h"

namespace engine {

class PhysicsModule;
namespace detail {
struct BodySettings;
}

class Rigidbody : public Component {
public:
    float mass = 1;
    /// Velocity *= 1 / (1 + drag * step) every step; the same for angularDrag and spin.
    float drag = 0;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    CollisionDetectionMode collisionDetection = CollisionDetectionMode::Discrete;

    Vec3 velocity() const;
    void SetVelocity(const Vec3& v);
    /// Degrees per second about each world axis.
    Vec3 angularVelocity() const;
    void SetAngularVelocity(const Vec3& degreesPerSecond);

    /// Force and Acceleration act over the next physics step only: a force F changes the
    /// velocity by F * step / mass. Impulse and VelocityChange apply at once. Ignored while the
    /// body is kinematic or out of the world.
    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);

    /// The body's pose in the world (its object's transform when out of the world).
    Vec3 position() const;
    Quat rotation() const;
    /// Moves the object there; a kinematic body travels during the next step and pushes.
    void MovePosition(const Vec3& position);
    void MoveRotation(const Quat& rotation);

    bool IsSleeping() const;
    void WakeUp();
    /// In the world now.
    bool IsSimulated() const { return m_body != 0; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsModule;
    /// Applies changed fields to the world body; false when out of the world.
    bool Sync();

    uint32_t m_body = 0;
    const detail::BodySettings* m_applied = nullptr;  // what the world holds (while m_body is set)
    // What the transform held after the last write, to tell game writes from our own.
    Vec3 m_syncedLocalPosition{0, 0, 0};
    Quat m_syncedLocalRotation{1, 0, 0, 0};
    Vec3 m_syncedParentPosition{0, 0, 0};
    Quat m_syncedParentRotation{1, 0, 0, 0};
    uint64_t m_joined = 0;    ///< when it joined the world, among all bodies and colliders
    uint64_t m_markedIn = 0;  ///< the last sync that found it on or below a changed transform
    // Velocities kept while out of the world, restored when it joins again.
    Vec3 m_velocity{0, 0, 0};
    Vec3 m_angularVelocity{0, 0, 0};
};

}  // namespace engine
