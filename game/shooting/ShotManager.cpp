/*
 * Prediction and firing meet in LaunchForce: the preview goes through LaunchVelocity, the shot
 * through Launch, so a change to the launch rule reaches both. UpdateTrajectory fills two parallel
 * lists, dot positions and their draw matrices, plus one end marker. LateUpdate redraws that
 * stored result each frame without recomputing it, so a moving aim needs a new UpdateTrajectory
 * call to show. Shot and ShotAt do not touch the preview; they take a copy from the pool and hand
 * it to Launch.
 */
#include "engine/render/Mesh.h"
#include "game/shooting/ShotManager.h"

#include "engine/anim/Animator.h"
#include "engine/content/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Graphics.h"
#include "game/audio/SoundManager.h"
#include "game/characters/Character.h"
#include "game/common/PoolManager.h"
#include "game/shooting/Bullet.h"
#include "game/shooting/Weapon.h"

using engine::Vec3;

namespace {

constexpr const char* SHOT_TRIGGER = "Shot";

/// Translation to `point`, no rotation, uniform `scale`.
engine::Mat4 PointMatrix(const Vec3& point, float scale) {
    engine::Mat4 m(scale);
    // Replaces the whole fourth column, so w is 1 and the scale stays on the first three diagonal
    // entries.
    m[3] = engine::Vec4(point, 1);
    return m;
}

}  // namespace

void ShotManager::Reflect(engine::TypeInfo<ShotManager>& t) {
    t.Field("raycastLayers", &ShotManager::raycastLayers)
        .Field("trajectoryPointScaleFactor", &ShotManager::trajectoryPointScaleFactor)
        .Field("trajectoryEndPointScaleFactor", &ShotManager::trajectoryEndPointScaleFactor)
        .Field("trajectoryPointMesh", &ShotManager::trajectoryPointMesh)
        .Field("trajectoryPointMaterial", &ShotManager::trajectoryPointMaterial)
        .Field("trajectoryEndPointMaterial", &ShotManager::trajectoryEndPointMaterial);
}

GR_REGISTER_COMPONENT(ShotManager);

void ShotManager::UpdateTrajectory(const Character& character) {
    const Weapon* weapon = character.weapon();
    const Bullet* fired = weapon ? weapon->bullet.get() : nullptr;
    // A racer can be left without a weapon (SetWeapon(nullptr)); with nothing to fire there is no
    // path to show.
    if (!fired) {
        ClearTrajectory();
        return;
    }
    const Bullet& bullet = *fired;
    const Vec3 direction = character.shotDirection();
    const Vec3 muzzle = character.shotOffset();
    // A template never wakes, so its body is looked up rather than taken from rigidbody().
    const engine::Rigidbody* body = bullet.GetComponent<engine::Rigidbody>();
    UpdateTrajectory(direction * bullet.shotForce, body->mass, bullet.radius(), muzzle, TRAJECTORY_STEP_TIME,
                     TRAJECTORY_MAX_TIME);
}

std::optional<Vec3> ShotManager::LaunchForce(const Vec3& force) {
    const float scale = engine::Time::timeScale();
    // Written as a negated comparison so that zero, negative and NaN scales all give nothing.
    if (!(scale > 0)) return std::nullopt;
    return force * (1.0f / scale);
}

std::optional<Vec3> ShotManager::LaunchVelocity(const Vec3& force, float mass) {
    const std::optional<Vec3> applied = LaunchForce(force);
    if (!applied || !(mass > 0)) return std::nullopt;
    // With force 100, mass 1 and a 0.02 s step the result is 2 units per second. At half speed the
    // force doubles to 200 while the step halves to 0.01 s, which gives 2 again.
    return *applied / mass * engine::Time::fixedDeltaTime();
}

void ShotManager::UpdateTrajectory(const Vec3& forceVector, float rigidbodyMass, float radius,
                                   const Vec3& startPoint, float stepTime, float maxTime) {
    ClearTrajectory();
    const std::optional<Vec3> velocity = LaunchVelocity(forceVector, rigidbodyMass);
    if (!velocity) return;
    const Vec3 launch = *velocity;
    // A hit closer than this to the last dot replaces that dot. With both factors at 1 the
    // distance is 3 units, so a hit 2.5 units on removes the dot and one 4 units on keeps it.
    const float keepClear = 2 * trajectoryPointScaleFactor + trajectoryEndPointScaleFactor;

    float t = stepTime;
    if (!(t < maxTime)) return;
    do {
        const float g = engine::Physics::gravity().y;
        // Each dot is computed from the start point, not from the dot before, so errors do not
        // build up along the path. Only gravity's y counts. With launch.y 2, g -9.81 and t 0.1 the
        // height gained is 0.2 - 0.049 = 0.151.
        const Vec3 point = startPoint + Vec3(launch.x * t, launch.y * t + 0.5f * g * t * t, launch.z * t);
        // The muzzle may sit inside the racer or its weapon, so the path is tested from the first
        // dot on.
        if (!m_trajectoryPoints.empty()) {
            const Vec3 last = m_trajectoryPoints.back();
            const Vec3 segment = point - last;
            // Sweeps a sphere of the bullet's radius along the straight line between two dots, so
            // a gap narrower than the bullet ends the path.
            const auto hit =
                engine::Physics::SphereCast(last, radius, segment, engine::Magnitude(segment), raycastLayers,
                                            engine::QueryTriggerInteraction::Ignore);
            if (hit) {
                if (engine::Distance(hit->point, last) < keepClear) {
                    // The end marker would cover the last dot.
                    m_trajectoryPoints.pop_back();
                    m_trajectoryPointMatrixes.pop_back();
                }
                m_lastPointMatrix = PointMatrix(hit->point, trajectoryEndPointScaleFactor);
                m_drawLastPoint = true;
                return;
            }
        }
        // Drops the marker of an earlier prediction; a path that meets nothing ends without one.
        m_drawLastPoint = false;
        m_trajectoryPoints.push_back(point);
        m_trajectoryPointMatrixes.push_back(PointMatrix(point, trajectoryPointScaleFactor));
        // Ends the loop even when stepTime is 0 and t never reaches maxTime.
        if (m_trajectoryPoints.size() > MAX_TRAJECTORY_POINTS) return;
        t += stepTime;
    } while (t < maxTime);
}

// Both lists must be emptied together, since they are filled and popped in pairs. The marker flag
// may stay set, because LateUpdate draws nothing while there are no dots.
void ShotManager::ClearTrajectory() {
    m_trajectoryPoints.clear();
    m_trajectoryPointMatrixes.clear();
}

void ShotManager::LateUpdate() {
    if (m_trajectoryPointMatrixes.empty()) return;
    for (const engine::Mat4& matrix : m_trajectoryPointMatrixes)
        engine::Graphics::DrawMesh(trajectoryPointMesh, matrix, trajectoryPointMaterial, 0);
    if (m_drawLastPoint)
        engine::Graphics::DrawMesh(trajectoryPointMesh, m_lastPointMatrix, trajectoryEndPointMaterial, 0);
}

void ShotManager::Shot(Character& character) {
    // While the clock stands still nothing leaves the muzzle (not even the sound of it).
    if (!LaunchForce(character.shotDirection())) return;
    SoundManager::PlayCue(SoundCue::Shot, character.shotOffset());
    if (Bullet* bullet = TakeBullet(character)) Launch(character, *bullet, character.shotDirection(), true);
}

void ShotManager::ShotAt(Character& character, const Vec3& targetPoint) {
    // Unit length makes the force depend on shotForce alone, not on the distance to the target.
    const Vec3 direction = engine::Normalize(targetPoint - character.shotOffset());
    // Tested before TakeBullet, so no copy leaves the pool without being launched.
    if (!LaunchForce(direction)) return;
    Bullet* bullet = TakeBullet(character);
    if (!bullet) return;
    SoundManager::PlayCue(SoundCue::Shot, character.shotOffset());
    Launch(character, *bullet, direction, false);
}

Bullet* ShotManager::TakeBullet(Character& character) {
    const Weapon* weapon = character.weapon();
    if (!weapon) return nullptr;
    return PoolManager::instance->GetInstance<Bullet>(weapon->bullet.get());
}

void ShotManager::Launch(Character& character, Bullet& bullet, const Vec3& direction, bool gravity) {
    // The bullet passes its owner to the explosion it makes on impact and then clears it, so it is
    // set anew for each shot.
    bullet.owner = &character;
    // The rotation is left alone: the bullet turns along its flight on its first frame.
    bullet.transform().SetPosition(character.shotOffset());
    if (engine::Rigidbody* body = bullet.rigidbody()) {
        // A pooled copy can still carry the motion of its last flight, which would add to the new
        // launch and take it off the predicted path.
        body->SetAngularVelocity(Vec3(0));
        body->SetVelocity(Vec3(0));
        // A copy last fired straight flies straight until told otherwise.
        body->useGravity = gravity;
        // Must come before AddForce, since a kinematic body does not respond to forces.
        body->isKinematic = false;
        body->AddForce(LaunchForce(direction * bullet.shotForce).value_or(Vec3(0)));
    }
    if (engine::Animator* animator = character.animator.get()) animator->SetTrigger(SHOT_TRIGGER);
}
