// The projectile on a bullet template. Fired copies come from the game pool (ShotManager), fly
// under physics, turn along their flight, and on their first collision go back to the pool,
// deliver a direct hit to the listener they struck and explode where they touched. A bullet
// never bounces. A copy that has flown MAX_FLIGHT_TIME without touching anything (a shot at the
// sky, a miss off the course) goes back to the pool as a miss, without an explosion. The template
// carries a Rigidbody and a SphereCollider.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/physics/Collision.h"

namespace engine {
class Rigidbody;
class SphereCollider;
template <class T>
class TypeInfo;
}  // namespace engine
class Character;

class Bullet : public engine::Behaviour {
public:
    unsigned FrameMessages() const override { return UpdateMessage; }
    /// Below this speed the bullet keeps its orientation.
    static constexpr float MIN_TURN_SPEED = 0.25f;
    /// Seconds of game time a fired copy flies before it is taken back as a miss; an aimed shot
    /// lands within two or three.
    static constexpr float MAX_FLIGHT_TIME = 10.0f;

    /// Magnitude of the launch force.
    float shotForce = 100;
    /// Radius and centre force of the impact explosion.
    float physicsRange = 5;
    float physicsForce = 20;
    engine::Ref<engine::SphereCollider> sphereCollider;
    /// Pose of a dummy copy inside a weapon's holder.
    engine::Vec3 visualLocalOffset{0, 0, 0};
    engine::Quat visualLocalRotation{1, 0, 0, 0};
    /// The racer that fired this copy; cleared after the impact.
    engine::Ref<Character> owner;

    engine::Rigidbody* rigidbody() const { return m_rigidbody.get(); }
    /// The sphere collider's radius as authored (the object's scale not applied); 0 without one.
    float radius() const;

    static void Reflect(engine::TypeInfo<Bullet>& t);

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    engine::Ref<engine::Rigidbody> m_rigidbody;
    float m_flightTime = 0;  // game seconds since this copy was last taken from the pool
};
