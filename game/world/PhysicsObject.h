// A loose prop that explosions push: while enabled it belongs to World::physicsObjects. Needs a
// Rigidbody on its own object.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Rigidbody;
template <class T>
class TypeInfo;
}  // namespace engine

class PhysicsObject : public engine::Behaviour {
public:
    unsigned FrameMessages() const override { return 0; }
    /// The rigid body on the same object, found on creation.
    engine::Ref<engine::Rigidbody> rigidbody;

    static void Reflect(engine::TypeInfo<PhysicsObject>& t);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
};
