/*
 * Forwards a component's calls to its body in the physics world while m_body is set, and otherwise
 * falls back on the stored velocities and the transform. Velocity setters and force calls go
 * through Sync first, so that changed fields such as mass reach the world before the call acts on
 * them; the getters read without it.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsModule.h"

namespace engine {

namespace {
detail::PhysicsWorld& World() {
    return PhysicsModule::Existing()->world();
}
}  // namespace

void Rigidbody::OnEnable() {
    if (PhysicsModule* m = PhysicsModule::Current()) m->Join(*this);
}

void Rigidbody::OnDisable() {
    // Existing rather than Current, so that leaving never creates a module.
    if (PhysicsModule* m = PhysicsModule::Existing()) m->Leave(*this);
}

bool Rigidbody::Sync() {
    PhysicsModule* m = m_body ? PhysicsModule::Existing() : nullptr;
    if (!m) return false;
    m->ApplySettings(*this);
    return true;
}

Vec3 Rigidbody::velocity() const {
    return m_body ? World().GetVelocity(m_body) : m_velocity;
}

void Rigidbody::SetVelocity(const Vec3& v) {
    if (Sync())
        World().SetVelocity(m_body, v);
    else
        m_velocity = v;
}

Vec3 Rigidbody::angularVelocity() const {
    // Only the world branch converts, since m_angularVelocity is already in degrees.
    return m_body ? World().GetAngularVelocity(m_body) * RAD2DEG : m_angularVelocity;
}

void Rigidbody::SetAngularVelocity(const Vec3& degreesPerSecond) {
    if (Sync())
        World().SetAngularVelocity(m_body, degreesPerSecond * DEG2RAD);
    else
        m_angularVelocity = degreesPerSecond;
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    if (Sync()) World().AddForce(m_body, force, mode);
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
    if (Sync()) World().AddTorque(m_body, torque, mode);
}

Vec3 Rigidbody::position() const {
    return m_body ? World().GetPose(m_body).position : transform().position();
}
Quat Rigidbody::rotation() const {
    return m_body ? World().GetPose(m_body).rotation : transform().rotation();
}

void Rigidbody::MovePosition(const Vec3& p) {
    // Only the transform is written, so position() of a simulated body returns the old pose until
    // the module copies the transform in.
    transform().SetPosition(p);
}
void Rigidbody::MoveRotation(const Quat& q) {
    transform().SetRotation(q);
}

bool Rigidbody::IsSleeping() const {
    return m_body && World().IsSleeping(m_body);
}

void Rigidbody::WakeUp() {
    if (m_body) World().WakeUp(m_body);
}

}  // namespace engine
