// Keeps a burst from filling the view. Every frame the burst's `look` (the child holding its
// meshes) is shrunk about the burst's centre just enough that a ball of `reach` around the
// centre spans at most `maxScreenShare` of the main camera's screen height (and never more
// than its width); farther away it is drawn at its authored size. A burst behind the camera, or
// with the camera inside its centre, is shrunk to nothing. Only drawing changes: the explosion's
// push, range and timing are the explosion's own.
#pragma once

#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/render/Camera.h"

namespace engine {
class Transform;
}

class BurstScreenCap : public engine::Behaviour {
public:
    /// The child scaled down (its authored scale is what "drawn as authored" means).
    engine::Ref<engine::Transform> look;
    /// How far the burst's meshes reach from its centre at the burst's own scale 1 (world units
    /// are this times the burst's world scale).
    float reach = 1;
    /// The largest part of the screen's height the ball of `reach` may span.
    float maxScreenShare = 1.0f / 3.0f;

    /// The scale factor (0..1) for a ball of world radius `radius` whose centre is `distance`
    /// from the eye, seen with a vertical field of view `fovDeg` on a screen of `aspect`
    /// (width / height). 0 for a centre at or behind the eye (distance <= 0).
    static float Factor(float radius, float distance, float fovDeg, float aspect, float maxShare);
    /// The factor applied last (1 before the first frame).
    float factor() const { return m_factor; }

    static void Reflect(engine::TypeInfo<BurstScreenCap>& t) {
        t.Field("look", &BurstScreenCap::look)
            .Field("reach", &BurstScreenCap::reach)
            .Field("maxScreenShare", &BurstScreenCap::maxScreenShare);
    }

protected:
    void Start() override;
    void LateUpdate() override;
    /// Leaves the look at its authored size.
    void OnDisable() override;

private:
    void Apply(float factor);
    engine::Camera* Viewer();

    engine::Ref<engine::Camera> m_camera;
    bool m_cameraSought = false;
    engine::Vec3 m_authored{1, 1, 1};
    bool m_started = false;
    float m_factor = 1;
};
