// The option enums of the physics API: force modes, body constraints, detection modes and how
// queries treat trigger colliders.
#pragma once

#include <cstdint>

namespace engine {

/// How Rigidbody::AddForce interprets its vector.
enum class ForceMode : uint8_t {
    Force,           ///< continuous: changes velocity by force * step / mass over the next step only
    Acceleration,    ///< continuous, mass ignored: changes velocity by accel * step over the next step
    Impulse,         ///< at once: velocity += impulse / mass
    VelocityChange,  ///< at once: velocity += change
};

/// Bit flags freezing motion along world axes. Combine with `|`, test with `HasFlag`.
enum class RigidbodyConstraints : uint32_t {
    None = 0,
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
    FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
    FreezeAll = FreezePosition | FreezeRotation,
};

constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return RigidbodyConstraints(uint32_t(a) | uint32_t(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return RigidbodyConstraints(uint32_t(a) & uint32_t(b));
}
/// True when every bit of `flag` is set in `set`.
constexpr bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (uint32_t(set) & uint32_t(flag)) == uint32_t(flag);
}

/// Every dynamic body is swept when a step moves it further than its smallest size, so it
/// cannot pass through a wall; Continuous sweeps from half that distance on, for bodies that
/// must stop exactly at the first surface they meet.
enum class CollisionDetectionMode : uint8_t {
    Discrete,
    Continuous,
};

/// Whether a query may hit trigger colliders.
enum class QueryTriggerInteraction : uint8_t { Ignore, Collide };

}  // namespace engine
