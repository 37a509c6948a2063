// Turns a racer's aim into shots. While the player aims it predicts the path a bullet fired now
// would take (closed form under gravity, swept against scenery) and draws it every frame as
// dots ending in a larger marker where the path meets something. It fires ballistic shots along
// a racer's aim (Shot) and straight, gravity-free shots at a point (ShotAt), both with pooled
// bullets. Once its two lists have grown, a prediction allocates nothing.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/math/Math.h"
#include "engine/render/Material.h"
#include "game/common/SceneSingleton.h"

namespace engine {
class Mesh;
template <class T>
class TypeInfo;
}  // namespace engine
class Bullet;
class Character;

class ShotManager : public SceneSingleton<ShotManager> {
public:
    /// Sampling of the prediction, seconds of flight time.
    static constexpr float TRAJECTORY_STEP_TIME = 0.1f;
    static constexpr float TRAJECTORY_MAX_TIME = 5.0f;
    /// Safety bound on the number of dots for any step and time values.
    static constexpr size_t MAX_TRAJECTORY_POINTS = 1000;

private:
    std::vector<engine::Vec3> m_trajectoryPoints;
    std::vector<engine::Mat4> m_trajectoryPointMatrixes;
    engine::Mat4 m_lastPointMatrix{0.0f};
    bool m_drawLastPoint = false;

public:
    /// Colliders on these layers end the predicted path (triggers never do).
    engine::LayerMask raycastLayers;
    float trajectoryPointScaleFactor = 1;
    float trajectoryEndPointScaleFactor = 1;
    std::shared_ptr<const engine::Mesh> trajectoryPointMesh;
    engine::MaterialPtr trajectoryPointMaterial;
    engine::MaterialPtr trajectoryEndPointMaterial;

    /// Recomputes the preview from the racer's shotDirection, shotOffset and weapon's bullet.
    void UpdateTrajectory(const Character& character);
    /// Removes the preview (nothing is drawn from the next frame on).
    void ClearTrajectory();
    /// Fires one pooled bullet from the racer's muzzle along its aim, with gravity (none while
    /// the clock stands still, see LaunchForce).
    void Shot(Character& character);
    /// Fires one pooled bullet from the racer's muzzle straight at `targetPoint`, without gravity
    /// (none while the clock stands still).
    void ShotAt(Character& character, const engine::Vec3& targetPoint);

    /// The preview as it stands: the dots in order of flight time, and the end marker's point
    /// when there is one (what a player sees of it).
    const std::vector<engine::Vec3>& trajectoryPoints() const { return m_trajectoryPoints; }
    const std::vector<engine::Mat4>& trajectoryPointMatrixes() const { return m_trajectoryPointMatrixes; }
    bool drawLastPoint() const { return m_drawLastPoint; }
    engine::Vec3 lastPoint() const { return engine::Vec3(m_lastPointMatrix[3]); }

    /// The launch rule, the one the preview and the shot both follow: a shot's force, divided by
    /// the time scale, acts on the bullet for its first fixed step. The step is kept proportional
    /// to the scale, so a shot leaves as fast in slow motion. Nothing while the clock stands
    /// still (a time scale of 0: the division has no value, and no step would come to take it).
    static std::optional<engine::Vec3> LaunchForce(const engine::Vec3& force);
    /// The velocity LaunchForce gives a bullet of `mass` over one fixed step:
    /// V = force / time scale / mass x fixed step. Nothing when LaunchForce is nothing, or for a
    /// bullet without mass (a force cannot move it).
    static std::optional<engine::Vec3> LaunchVelocity(const engine::Vec3& force, float mass);

    /// The prediction itself: the path from LaunchVelocity(forceVector, rigidbodyMass), sampled
    /// at stepTime, 2 x stepTime ... below maxTime. Empty when nothing would be launched.
    void UpdateTrajectory(const engine::Vec3& forceVector, float rigidbodyMass, float radius,
                          const engine::Vec3& startPoint, float stepTime, float maxTime);

    static void Reflect(engine::TypeInfo<ShotManager>& t);

protected:
    void LateUpdate() override;

private:
    Bullet* TakeBullet(Character& character);
    void Launch(Character& character, Bullet& bullet, const engine::Vec3& direction, bool gravity);
};
