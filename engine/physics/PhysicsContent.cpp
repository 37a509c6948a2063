// What content may set on the physics components (see docs/CONTENT.md). Registered here rather than
// in the headers so game code including a collider does not pull in the content loader.
#include "engine/content/Reflect.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace engine {

namespace {


// The call runs while this file's namespace-scope variables are initialised, so no function has to
// invoke it; the bool exists only to give the call a place, which is why it is marked
// maybe_unused.
[[maybe_unused]] const bool rigidbodyRegistered = RegisterComponent<Rigidbody>("Rigidbody", [](auto& t) {
    // The key strings are independent of the C++ names: renaming a member leaves its registered
    // key as it was, while changing a string changes what is registered.
    t.Field("mass", &Rigidbody::mass)
        .Field("drag", &Rigidbody::drag)
        .Field("angularDrag", &Rigidbody::angularDrag)
        .Field("useGravity", &Rigidbody::useGravity)
        .Field("isKinematic", &Rigidbody::isKinematic)
        .Field("constraints", &Rigidbody::constraints)
        .Field("collisionDetection", &Rigidbody::collisionDetection)
        .Method("WakeUp", &Rigidbody::WakeUp);
});

}  // namespace

// Content writes the fields themselves: it only builds objects that are not in a world yet.
template <class Table>
void Collider::DescribeFields(Table& t) {
    // These writes bypass Change(), so NoteSettingsChanged() is not called. On a collider already
    // in the world, the next sync would not be told of the new value; code working on live
    // colliders needs the setters.
    t.Method("SetEnabled", &Behaviour::SetEnabled)
        .Field("isTrigger", &Collider::m_isTrigger)
        .Field("friction", &Collider::m_friction)
        .Field("bounciness", &Collider::m_bounciness);
}

template <class Table>
void BoxCollider::DescribeFields(Table& t) {
    // This function hides the base one of the same name, so without this call the table would lack
    // SetEnabled, isTrigger, friction and bounciness.
    Collider::DescribeFields(t);
    t.Field("center", &BoxCollider::m_center).Field("size", &BoxCollider::m_size);
}

template <class Table>
void SphereCollider::DescribeFields(Table& t) {
    Collider::DescribeFields(t);
    t.Field("center", &SphereCollider::m_center).Field("radius", &SphereCollider::m_radius);
}

// Being a static member lets this name the private fields, which the registration lambda below
// could not do itself.
template <class Table>
void CapsuleCollider::DescribeFields(Table& t) {
    Collider::DescribeFields(t);
    // A default-made capsule has radius 0.5, height 2 and axis 1 (y). Since height includes both
    // caps, its straight middle is 2 - 2 * 0.5 = 1 unit long.
    t.Field("center", &CapsuleCollider::m_center)
        .Field("radius", &CapsuleCollider::m_radius)
        .Field("height", &CapsuleCollider::m_height)
        .Field("axis", &CapsuleCollider::m_axis);
}

namespace {

// The generic lambda leaves the table type to RegisterComponent, and DescribeFields is
// instantiated here, where its body is visible.
[[maybe_unused]] const bool boxRegistered =
    RegisterComponent<BoxCollider>("BoxCollider", [](auto& t) { BoxCollider::DescribeFields(t); });
[[maybe_unused]] const bool sphereRegistered =
    RegisterComponent<SphereCollider>("SphereCollider", [](auto& t) { SphereCollider::DescribeFields(t); });
[[maybe_unused]] const bool capsuleRegistered =
    RegisterComponent<CapsuleCollider>("CapsuleCollider", [](auto& t) { CapsuleCollider::DescribeFields(t); });

}  // namespace

}  // namespace engine

// The combined masks have names of their own: FreezePosition is 2 | 4 | 8 = 14, FreezeRotation is
// 16 | 32 | 64 = 112, and FreezeAll is 126.
GR_REGISTER_ENUM(engine::RigidbodyConstraints,
                 {{"None", engine::RigidbodyConstraints::None},
                  {"FreezePositionX", engine::RigidbodyConstraints::FreezePositionX},
                  {"FreezePositionY", engine::RigidbodyConstraints::FreezePositionY},
                  {"FreezePositionZ", engine::RigidbodyConstraints::FreezePositionZ},
                  {"FreezeRotationX", engine::RigidbodyConstraints::FreezeRotationX},
                  {"FreezeRotationY", engine::RigidbodyConstraints::FreezeRotationY},
                  {"FreezeRotationZ", engine::RigidbodyConstraints::FreezeRotationZ},
                  {"FreezePosition", engine::RigidbodyConstraints::FreezePosition},
                  {"FreezeRotation", engine::RigidbodyConstraints::FreezeRotation},
                  {"FreezeAll", engine::RigidbodyConstraints::FreezeAll}});
GR_REGISTER_ENUM(engine::CollisionDetectionMode,
                 {{"Discrete", engine::CollisionDetectionMode::Discrete},
                  {"Continuous", engine::CollisionDetectionMode::Continuous}});
// The rows are written by hand, so an enumerator added to ForceMode has no registered name until
// it gets a row here.
GR_REGISTER_ENUM(engine::ForceMode, {{"Force", engine::ForceMode::Force},
                                     {"Acceleration", engine::ForceMode::Acceleration},
                                     {"Impulse", engine::ForceMode::Impulse},
                                     {"VelocityChange", engine::ForceMode::VelocityChange}});
