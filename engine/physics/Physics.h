// World queries and world settings of the physics engine.
//
// Queries see the colliders as the transforms and fields were at the frame's first query (or
// the last physics step, if later): the world is brought up to date at most once per frame and
// step, so many queries in a frame stay cheap. Colliders that join the world are seen at once.
#pragma once

#include <limits>
#include <optional>

#include "engine/core/Layers.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/physics/PhysicsEnums.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;

struct RaycastHit {
    Vec3 point{0, 0, 0};   ///< on the surface that was hit
    Vec3 normal{0, 0, 0};  ///< of that surface, unit
    float distance = 0;    ///< from the origin along the direction (the sphere's centre for casts)
    Ref<Collider> collider;

    Rigidbody* rigidbody() const;
    Transform* transform() const;
};

class Physics {
public:
    static constexpr float INFINITE_DISTANCE = std::numeric_limits<float>::infinity();

    /// The nearest hit of a ray against colliders on layers in the mask. Triggers are skipped
    /// unless asked; a ray that starts inside a collider does not hit that collider.
    static std::optional<RaycastHit> Raycast(
        const Vec3& origin, const Vec3& direction, float maxDistance = INFINITE_DISTANCE,
        LayerMask layerMask = LayerMask::Everything(),
        QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
    static bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                        float maxDistance = INFINITE_DISTANCE, LayerMask layerMask = LayerMask::Everything(),
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);

    /// The nearest hit of a sphere swept along the direction. `point` is where the sphere
    /// touches the surface hit; colliders the sphere overlaps at its start are not reported.
    static std::optional<RaycastHit> SphereCast(
        const Vec3& origin, float radius, const Vec3& direction, float maxDistance = INFINITE_DISTANCE,
        LayerMask layerMask = LayerMask::Everything(),
        QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
    static bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                           float maxDistance = INFINITE_DISTANCE,
                           LayerMask layerMask = LayerMask::Everything(),
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);

    /// World gravity, default (0, -9.81, 0). Kept across scenes; applies from the next step.
    static Vec3 gravity();
    static void SetGravity(const Vec3& gravity);

    /// Every pair of layers collides unless told otherwise. Kept across scenes.
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);
};

}  // namespace engine
