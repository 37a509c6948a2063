/*
 * Runs one racer on two schedules. The physics step probes the ground, then pushes or brakes the
 * body; the frame update turns the flags into animation, aim, the loaded bullet and facing. The
 * step leaves its results in m_isGrounded and m_runSpeed, which the frame code, Jump and BeginAim
 * read until the next step. Aiming goes through BeginAim, then Aim while the drag lasts, then Shot
 * or CancelAim, with aimInput carrying the aim between the caller and this class. Singletons such
 * as ShotManager and TimeManager are checked before use, so a scene without one just loses that
 * effect.
 */
#include "game/characters/Character.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/content/Reflect.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/race/GameManager.h"
#include "game/shooting/ShotManager.h"
#include "game/shooting/TimeManager.h"
#include "game/shooting/Weapon.h"
#include "game/world/World.h"

using engine::Vec3;

namespace {
constexpr const char* STATE = "State";
constexpr const char* RUN_SPEED = "Run Speed";
constexpr const char* JUMP_RANDOM = "Jump Random";
constexpr const char* WIN_TRIGGER = "Win";
constexpr const char* AIM_X = "Aim X";
constexpr const char* AIM_Y = "Aim Y";
constexpr const char* PLAYER_TAG = "Player";
}  // namespace

void Character::Limit::Reflect(engine::RecordInfo<Limit>& r) {
    r.Field("min", &Limit::min).Field("max", &Limit::max);
}

void Character::Reflect(engine::TypeInfo<Character>& t) {
    // Run-time state such as m_weapon, m_lastShot and m_isGrounded is not registered and starts
    // from the header's defaults.
    t.Field("m_defaultWeapon", &Character::m_defaultWeapon)
        .Field("m_weaponHolder", &Character::m_weaponHolder)
        .Field("animator", &Character::animator)
        .Field("m_shotOffset", &Character::m_shotOffset)
        .Field("groundLayers", &Character::groundLayers)
        .Field("moveForce", &Character::moveForce)
        .Field("maxMoveSpeed", &Character::maxMoveSpeed)
        .Field("aimInput", &Character::aimInput)
        .Field("resetAim", &Character::resetAim)
        .Field("aiming", &Character::aiming)
        .Field("resetAimSpeed", &Character::resetAimSpeed)
        .Field("jumpInterval", &Character::jumpInterval)
        .Field("resetAimDelay", &Character::resetAimDelay)
        .Field("aimLimitX", &Character::aimLimitX)
        .Field("aimLimitY", &Character::aimLimitY)
        .Field("jumpDistanceLimit", &Character::jumpDistanceLimit)
        .Field("jumpForceVector", &Character::jumpForceVector)
        .Field("moving", &Character::moving)
        .Field("stoppingSpeed", &Character::stoppingSpeed)
        .Field("fallDownStopSpeed", &Character::fallDownStopSpeed)
        .Field("obstacleStop", &Character::obstacleStop)
        .Field("shotInterval", &Character::shotInterval)
        .Field("disableMoveUntil", &Character::disableMoveUntil)
        .Field("disableMoveTimeOnEnemyShot", &Character::disableMoveTimeOnEnemyShot)
        .Field("isControllerByPlayer", &Character::isControllerByPlayer)
        .Field("win", &Character::win)
        .Field("falled", &Character::falled)
        .Method("Jump", &Character::Jump)
        .Method("EnemyShotReceived", &Character::EnemyShotReceived)
        .Method("Win", &Character::Win)
        .Method("BeginAim", &Character::BeginAim)
        .Method("Aim", &Character::Aim)
        .Method("Shot", &Character::Shot);
}

GR_REGISTER_COMPONENT(Character);
// The numbers behind these names are what SetAnimatorState writes to the animator, so changing one
// also means changing the animator's transitions.
GR_REGISTER_ENUM(Character::State, {{"Idle", Character::State::Idle},
                                    {"Run", Character::State::Run},
                                    {"InAir", Character::State::InAir},
                                    {"InAirAim", Character::State::InAirAim},
                                    {"Falled", Character::State::Falled},
                                    {"Win", Character::State::Win}});

// The search overwrites whatever was stored in the animator field. A racer without a default
// weapon starts unarmed, and Shot then only settles the aim.
void Character::Awake() {
    animator = GetComponentInChildren<engine::Animator>();
    m_rigidbody = GetComponent<engine::Rigidbody>();
    if (m_defaultWeapon) SetWeapon(m_defaultWeapon.get());
}

// RacerFace walks this list to learn whether a rival has won, so a disabled racer no longer counts
// as one.
void Character::OnEnable() {
    World::characters.Add(this);
}

void Character::OnDisable() {
    World::characters.Remove(this);
}

// The probe comes first because UpdateMove brakes only on the ground and must see this step's
// answer, not the last one.
void Character::FixedUpdate() {
    m_isGrounded = IsGrounded();
    UpdateMove();
}

bool Character::IsGrounded() const {
    // Starting above the origin lets the ray still meet ground that the origin touches or has sunk
    // into slightly. Below FALL_HEIGHT the answer is false whatever lies underneath, so a fallen
    // racer cannot jump.
    const Vec3 position = transform().position();
    if (position.y < FALL_HEIGHT) return false;
    return engine::Physics::Raycast(position + Vec3(0, GROUND_RAY_LIFT, 0), Vec3(0, -1, 0), GROUND_RAY_LENGTH,
                                    groundLayers, engine::QueryTriggerInteraction::Ignore)
        .has_value();
}

// Driving does not need ground contact, so a racer in mid-air is still pushed forward. One that
// may not drive is braked on the ground but keeps its speed in the air. Only z is changed here,
// which leaves falling and sideways motion to the physics.
void Character::UpdateMove() {
    engine::Rigidbody* body = m_rigidbody.get();
    if (!body) return;
    const float now = engine::Time::time();
    const float step = engine::Time::fixedDeltaTime();
    if (CanDrive(now)) {
        if (transform().position().y < FALL_HEIGHT) {
            Vec3 v = body->velocity();
            // MoveTowards stops at 0 and never overshoots. With a 0.02 s step and a rate of 1,
            // each step takes 0.02 off the speed, so the racer drifts on for a while as it drops.
            v.z = engine::MoveTowards(v.z, 0, step * fallDownStopSpeed);
            body->SetVelocity(v);
            return;
        }
        body->AddForce(Vec3(0, 0, moveForce));
        // The force acts during the coming step; capping the velocity now bounds what the racer
        // carries into it, as the cap is only an upper bound a backward push is left alone.
        Vec3 v = body->velocity();
        if (v.z > maxMoveSpeed) v.z = maxMoveSpeed;
        body->SetVelocity(v);
        // Half the cap gives 0.5, and a racer knocked backwards gives a negative value. The last
        // value stays when the racer is not driving.
        m_runSpeed = maxMoveSpeed > 0 ? v.z / maxMoveSpeed : 0.0f;  // a racer that may not run
    } else if (m_isGrounded) {
        Vec3 v = body->velocity();
        // At the default rate of 10 and a 0.02 s step this takes off 0.2 per step, so a speed of 4
        // is gone after 20 steps.
        v.z = engine::MoveTowards(v.z, 0, step * stoppingSpeed);
        body->SetVelocity(v);
    }
}

// Grounding dates from the last physics step and the ray reaches below the origin, so a racer just
// taking off can still count as grounded; the interval stops a second push then. m_useJumpAnim
// selects the jump pose over the aiming one and stays set until BeginAim clears it.
void Character::Jump() {
    const float now = engine::Time::time();
    if (!m_isGrounded || !(now > m_lastJumpTime + jumpInterval)) return;
    m_lastJumpTime = now;
    m_useJumpAnim = true;
    if (engine::Rigidbody* body = m_rigidbody.get()) body->AddForce(jumpForceVector);
}

// The end time is replaced, not extended: with a 2 s stun, hits at 10 and 11 end it at 13, not 14.
void Character::EnemyShotReceived() {
    disableMoveUntil = engine::Time::time() + disableMoveTimeOnEnemyShot;
    // A few held frames make the hit land.
    if (TimeManager::instance) TimeManager::instance->HitStop();
}

// Both flags are needed: UpdateAnimator and UpdateTurn honour win only while moving is false. The
// animator is set here because UpdateAnimator does not write the win state itself.
void Character::Win() {
    moving = false;
    win = true;
    SetAnimatorState(State::Win);
}

void Character::Update() {
    UpdateAnimator();
    UpdateAim();
    UpdateWeaponVisuals();
    UpdateTurn();
}

// A fall outranks a win. For a winner it returns without writing, which keeps the state Win() set
// and avoids firing the trigger again every frame. Both flags are ignored while moving is true.
void Character::UpdateAnimator() {
    engine::Animator* anim = animator.get();
    if (!anim) return;
    if (!moving) {
        if (falled) {
            SetAnimatorState(State::Falled);
            return;
        }
        if (win) return;
    }
    anim->SetFloat(RUN_SPEED, m_runSpeed);
    if (!m_isGrounded) {
        // A racer that left the ground without jumping, say over an edge, also gets the aiming
        // pose.
        if (aiming || !m_useJumpAnim) {
            SetAnimatorState(State::InAirAim);
        } else if (GetAnimatorState() != State::InAir) {
            // The state check lets this run once on entering the pose, so the draw is not repeated
            // each frame in the air.
            SetAnimatorState(State::InAir);
            // The integer range [0, 1) only holds 0; the draw still advances the shared generator.
            anim->SetInteger(JUMP_RANDOM, engine::Random::Range(0, 1));
        }
        return;
    }
    SetAnimatorState(CanDrive(engine::Time::time()) ? State::Run : State::Idle);
}

void Character::SetAnimatorState(State state) {
    engine::Animator* anim = animator.get();
    if (!anim) return;
    anim->SetInteger(STATE, static_cast<int>(state));
    if (state == State::Win) anim->SetTrigger(WIN_TRIGGER);
}

// The animator's integer is the only record of the state; the class keeps no copy. Without an
// animator the answer is Idle.
Character::State Character::GetAnimatorState() const {
    engine::Animator* anim = animator.get();
    return anim ? static_cast<State>(anim->GetInteger(STATE)) : State::Idle;
}

// The target is a world rotation, so a body knocked askew is also brought back to face +z. A
// winner's half turn takes 180 / 720 = 0.25 s.
void Character::UpdateTurn() {
    const engine::Quat target = (!moving && win) ? engine::Euler(0, 180, 0) : engine::QuatIdentity();
    engine::Transform& t = transform();
    t.SetRotation(engine::RotateTowards(t.rotation(), target, TURN_SPEED * engine::Time::deltaTime()));
}

void Character::OnTriggerEnter(engine::Collider& other) {
    engine::SceneObject& trigger = other.sceneObject();
    if (trigger.CompareTag("Finish") && GameManager::instance) GameManager::instance->Finished(this);
    if (trigger.CompareTag("Coin") && GameManager::instance) GameManager::instance->CoinPickedUp(&trigger);
    if (trigger.CompareTag("BonusFail")) {
        // The flags are set before the race manager is called, so it already sees a fallen racer,
        // and the fall registers even without a manager.
        moving = false;
        falled = true;
        if (GameManager::instance) GameManager::instance->Finished(this);
    }
}

// --- Aiming and firing -------------------------------------------------------------------------

void Character::SetWeapon(Weapon* newWeapon) {
    // Equipping the weapon already held must not destroy it, hence the comparison.
    if (Weapon* old = m_weapon.get(); old && old != newWeapon) engine::Destroy(&old->sceneObject());
    m_weapon = newWeapon;
    if (!newWeapon) return;
    engine::Transform& t = newWeapon->transform();
    t.SetParent(m_weaponHolder.get(), true);
    // The local pose is relative to the parent, so it is reset after the weapon is attached.
    t.SetLocalPosition(Vec3(0, 0, 0));
    t.SetLocalRotation(engine::QuatIdentity());
}

// The aim is clamped again because aimInput can change after UpdateAim and the limits may be wider
// than 1. Facing +z, an aim of (2, 0.5) gives (1, 0.5, 1), of length 1.5.
Vec3 Character::shotDirection() const {
    const Vec3 local(std::clamp(aimInput.x, -1.0f, 1.0f), std::clamp(aimInput.y, -1.0f, 1.0f), 1.0f);
    return transform().rotation() * local;
}

Vec3 Character::shotOffset() const {
    const engine::Transform& t = transform();
    return t.position() + t.rotation() * m_shotOffset;
}

// m_lastShot starts at -10, so with the default 0.5 interval the first shot is ready at time 0.
bool Character::CanShot() const {
    return m_lastShot + shotInterval < engine::Time::time();
}

// Clearing resetAim stops the drift back, so a new drag continues from wherever the aim stands.
void Character::BeginAim() {
    resetAim = false;
    aiming = true;
    m_useJumpAnim = false;
    if (sceneObject().CompareTag(PLAYER_TAG) && !m_isGrounded && TimeManager::instance)
        TimeManager::instance->SlowDownScale();
}

void Character::Aim() {
    if (ShotManager::instance) ShotManager::instance->UpdateTrajectory(*this);
}

void Character::Shot() {
    if (ShotManager::instance) ShotManager::instance->ClearTrajectory();
    resetAim = true;
    aiming = false;
    const float now = engine::Time::time();
    m_resetAimTime = now + resetAimDelay;
    // Without a weapon there is no bullet to fire; the release still settles the aim.
    if (CanShot() && m_weapon && ShotManager::instance) {
        // Stamping the time makes CanShot false until the interval has passed, which also holds
        // back UpdateWeaponVisuals from showing the bullet hidden below.
        m_lastShot = now;
        ++m_shotsFired;
        ShotManager::instance->Shot(*this);
        m_weapon->HideBulletVisual();
    }
    if (TimeManager::instance) TimeManager::instance->SetNormalScale();
}

// m_lastShot is left alone, so a cancelled aim does not delay the next shot.
void Character::CancelAim() {
    if (ShotManager::instance) ShotManager::instance->ClearTrajectory();
    resetAim = true;
    aiming = false;
    m_resetAimTime = engine::Time::time() + resetAimDelay;
    if (TimeManager::instance) TimeManager::instance->SetNormalScale();
}

// The clamped value is stored back, so dragging past a limit builds up no excess and reversing the
// drag responds at once. The axes drift separately: from (0.6, 0.2) at speed 1, y is centred after
// 0.2 s and x after 0.6 s.
void Character::UpdateAim() {
    aimInput.x = aimLimitX.NormalizeValue(aimInput.x);
    aimInput.y = aimLimitY.NormalizeValue(aimInput.y);
    if (resetAim && engine::Time::time() > m_resetAimTime) {
        const float step = resetAimSpeed * engine::Time::deltaTime();
        aimInput.x = engine::MoveTowards(aimInput.x, 0.0f, step);
        aimInput.y = engine::MoveTowards(aimInput.y, 0.0f, step);
    }
    if (engine::Animator* anim = animator.get()) {
        anim->SetFloat(AIM_X, aimInput.x);
        anim->SetFloat(AIM_Y, aimInput.y);
    }
}

void Character::UpdateWeaponVisuals() {
    Weapon* w = m_weapon.get();
    if (w && CanShot() && !w->IsVisualVisible()) w->ShowBulletVisual();
}
