// What a collision message carries: the other side of the pair and where they touch.
#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace engine {

class Collider;
class Rigidbody;
class SceneObject;

struct ContactPoint {
    Vec3 point{0, 0, 0};   ///< in the world, midway through the overlap
    Vec3 normal{0, 0, 0};  ///< unit, from the other collider towards the receiver
    float separation = 0;  ///< <= 0: how deep the two overlap
};

/// Seen from the receiver. A default-made Collision is empty: no contacts, no collider; game
/// code makes such records for hits that did not come from the physics engine.
struct Collision {
    Ref<Collider> collider;              ///< the other collider
    Ref<SceneObject> gameObject;         ///< the other collider's object
    Ref<Rigidbody> rigidbody;            ///< the other side's attached rigidbody, if any
    std::vector<ContactPoint> contacts;  ///< empty on exits
    /// The other side's velocity minus the receiver's, taken just before the step.
    Vec3 relativeVelocity{0, 0, 0};

    int contactCount() const { return static_cast<int>(contacts.size()); }
    const ContactPoint& GetContact(int index) const { return contacts.at(static_cast<size_t>(index)); }
};

}  // namespace engine
