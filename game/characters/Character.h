// The racer component of both racers: a physics-driven runner pushed along world +z up to a
// speed cap, braked when it must stop, lifted by jumps and grounded by a short downward ray.
// Every frame it picks its animation state from its flags and turns to face its way. It reports
// the course triggers ("Finish", "Coin", "BonusFail") to the race manager and belongs to
// World::characters while enabled.
//
// The template provides a Rigidbody on the racer's own object, a collider that touches the course
// triggers and an Animator on the racer or below it with "State" (int), "Run Speed" (float),
// "Jump Random" (int) and "Win" (trigger). `maxMoveSpeed` must be greater than 0.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace engine {
class Animator;
class Rigidbody;
class Transform;
template <class T>
class TypeInfo;
template <class R>
class RecordInfo;
}  // namespace engine

class Weapon;

class Character : public engine::Behaviour {
public:
    /// The animator's integer "State".
    enum class State : int { Idle = 0, Run = 1, InAir = 2, InAirAim = 3, Falled = 4, Win = 100 };

    /// Bounds of one aim axis.
    struct Limit {
        float min = -1;
        float max = 1;

        Limit() = default;
        Limit(float minValue, float maxValue) : min(minValue), max(maxValue) {}
        /// Clamps to the bounds (it does not rescale).
        float NormalizeValue(float input) const {
            if (input < min) return min;
            if (input > max) return max;
            return input;
        }
        static void Reflect(engine::RecordInfo<Limit>& r);
    };

    /// World height below which the racer counts as fallen off the course.
    static constexpr float FALL_HEIGHT = -1;
    /// Turn speed towards the facing the flags ask for, degrees per second of game time.
    static constexpr float TURN_SPEED = 720;
    /// The grounding ray starts this far above the origin and is this long: ground at most
    /// 0.85 below the origin counts.
    static constexpr float GROUND_RAY_LIFT = 0.5f;
    static constexpr float GROUND_RAY_LENGTH = 1.35f;

private:
    engine::Ref<Weapon> m_defaultWeapon;
    engine::Ref<Weapon> m_weapon;
    engine::Ref<engine::Transform> m_weaponHolder;

public:
    /// The first animator on the racer or below it (found on creation).
    engine::Ref<engine::Animator> animator;

private:
    engine::Vec3 m_shotOffset{0, 0, 0};
    float m_resetAimTime = 0;
    float m_lastJumpTime = 0;
    bool m_useJumpAnim = false;
    float m_runSpeed = 0;
    float m_lastShot = -10;
    int m_shotsFired = 0;

public:
    engine::LayerMask groundLayers;

private:
    engine::Ref<engine::Rigidbody> m_rigidbody;

public:
    float moveForce = 0;
    float maxMoveSpeed = 0;
    engine::Vec2 aimInput{0, 0};
    bool resetAim = false;
    bool aiming = false;
    float resetAimSpeed = 1;
    float jumpInterval = 1;

private:
    bool m_isGrounded = false;

public:
    float resetAimDelay = 0;
    Limit aimLimitX{-1, 1};
    Limit aimLimitY{-1, 1};
    /// An explosion nearer than this makes the racer jump.
    float jumpDistanceLimit = 2;
    /// World force of a jump, applied over one physics step.
    engine::Vec3 jumpForceVector{0, 0, 0};
    bool moving = false;
    /// Braking of the forward speed when not driving, units per second per second.
    float stoppingSpeed = 10;
    /// Braking of the forward speed while below FALL_HEIGHT.
    float fallDownStopSpeed = 1;
    /// Held by an obstacle.
    bool obstacleStop = false;
    float shotInterval = 0.5f;
    /// Game time until which driving is blocked (the enemy-shot stun).
    float disableMoveUntil = 0;
    float disableMoveTimeOnEnemyShot = 2;
    /// Authored marker of the player's racer; no behaviour reads it.
    bool isControllerByPlayer = false;
    bool win = false;
    bool falled = false;

    engine::Rigidbody* rigidbody() const { return m_rigidbody.get(); }
    bool isGrounded() const { return m_isGrounded; }
    Weapon* weapon() const { return m_weapon.get(); }
    /// Destroys the equipped weapon's object, then parents `weapon` to the weapon holder at its
    /// origin.
    void SetWeapon(Weapon* weapon);
    /// World launch direction: the racer's rotation applied to (aim x, aim y, 1) with each aim
    /// clamped to [-1, 1]. Not normalised: length 1 at the centre, sqrt(3) at a corner.
    engine::Vec3 shotDirection() const;
    /// World muzzle point: the position plus the rotation applied to m_shotOffset.
    engine::Vec3 shotOffset() const;
    /// Bullets this racer has fired through Shot() (the player's shots; for tools and tests).
    int shotsFired() const { return m_shotsFired; }

    /// Starts aiming; a racer tagged "Player" in mid-air asks for slow motion.
    void BeginAim();
    /// Refreshes the trajectory preview.
    void Aim();
    /// Fires if the shot interval allows; always clears the preview, starts the aim settling and
    /// asks for normal time.
    void Shot();
    /// Ends an aim without firing (the input was switched off mid-drag): clears the preview,
    /// starts the aim settling and asks for normal time, as Shot() does.
    void CancelAim();
    /// More than shotInterval has passed since the last shot.
    bool CanShot() const;

    /// Jumps when grounded and more than `jumpInterval` after the last jump.
    void Jump();
    /// The enemy-shot stun: no driving for `disableMoveTimeOnEnemyShot` from now.
    void EnemyShotReceived();
    /// Stops and enters the win state (facing -z from then on).
    void Win();

    static void Reflect(engine::TypeInfo<Character>& t);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    void UpdateMove();
    bool IsGrounded() const;
    void UpdateAnimator();
    void SetAnimatorState(State state);
    State GetAnimatorState() const;
    void UpdateTurn();
    /// Clamps the aim to its limits, lets it drift back after a shot, feeds "Aim X"/"Aim Y".
    void UpdateAim();
    /// Shows the loaded bullet again once the shot interval has passed.
    void UpdateWeaponVisuals();
    bool CanDrive(float now) const { return moving && !obstacleStop && disableMoveUntil < now; }
};
