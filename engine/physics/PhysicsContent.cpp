// What content may set on the physics components (see CONTENT.md). Registered here rather than
// in the headers so game code including a collider does not pull in the content loader.
#include "engine/content/Reflect.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace engine {

namespace {

template <class T>
void ColliderFields(TypeInfo<T>& t) {
    t.Method("SetEnabled", &Behaviour::SetEnabled)
        .Field("isTrigger", &Collider::isTrigger)
        .Field("friction", &Collider::friction)
        .Field("bounciness", &Collider::bounciness);
}

[[maybe_unused]] const bool rigidbodyRegistered = RegisterComponent<Rigidbody>("Rigidbody", [](auto& t) {
    t.Field("mass", &Rigidbody::mass)
        .Field("drag", &Rigidbody::drag)
        .Field("angularDrag", &Rigidbody::angularDrag)
        .Field("useGravity", &Rigidbody::useGravity)
        .Field("isKinematic", &Rigidbody::isKinematic)
        .Field("constraints", &Rigidbody::constraints)
        .Field("collisionDetection", &Rigidbody::collisionDetection)
        .Method("WakeUp", &Rigidbody::WakeUp);
});

[[maybe_unused]] const bool boxRegistered = RegisterComponent<BoxCollider>("BoxCollider", [](auto& t) {
    ColliderFields(t);
    t.Field("center", &BoxCollider::center).Field("size", &BoxCollider::size);
});

[[maybe_unused]] const bool sphereRegistered =
    RegisterComponent<SphereCollider>("SphereCollider", [](auto& t) {
        ColliderFields(t);
        t.Field("center", &SphereCollider::center).Field("radius", &SphereCollider::radius);
    });

[[maybe_unused]] const bool capsuleRegistered =
    RegisterComponent<CapsuleCollider>("CapsuleCollider", [](auto& t) {
        ColliderFields(t);
        t.Field("center", &CapsuleCollider::center)
            .Field("radius", &CapsuleCollider::radius)
            .Field("height", &CapsuleCollider::height)
            .Field("axis", &CapsuleCollider::axis);
    });

}  // namespace

}  // namespace engine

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
GR_REGISTER_ENUM(engine::ForceMode, {{"Force", engine::ForceMode::Force},
                                     {"Acceleration", engine::ForceMode::Acceleration},
                                     {"Impulse", engine::ForceMode::Impulse},
                                     {"VelocityChange", engine::ForceMode::VelocityChange}});
