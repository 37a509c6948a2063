// Spins an object about its own axes at a constant rate on game time (slow motion slows it,
// time scale 0 stops it). The transform itself turns, so its children, colliders and whatever
// reads its rotation turn with it (a gate's targets, the dizzy stars over a racer). A mesh that
// only looks turned (a coin's face) spins where it is drawn instead: the MeshRenderer's "spin",
// which costs nothing in a frame that is not drawn.
#pragma once

#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {
class Scene;
class Transform;
}

class TransformRotator : public engine::Behaviour {
public:
    /// Degrees per second about the object's own x, y and z axes.
    engine::Vec3 angles{0, 0, 0};

    /// No call of its own each frame: one call per update pass turns every started, enabled
    /// rotator of the scene (one walk over them costs far less than a call each), right after the
    /// pass's pending starts. Each turns by its own step, exactly as a call of its own would.
    unsigned FrameMessages() const override { return 0; }

    static void Reflect(engine::TypeInfo<TransformRotator>& t) {
        t.Field("angles", &TransformRotator::angles);
    }

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct LastTurn {
        engine::Quat from{1, 0, 0, 0}, step{1, 0, 0, 0}, to{1, 0, 0, 0};
        bool known = false;
    };
    static void TurnAll(engine::Scene& scene);
    void Turn(float deltaTime, engine::Transform& t, LastTurn& last);
    // The step's rotation, worked out again only when the step (rate times frame time) changes:
    // the same value Rotate() would compute every frame.
    engine::Vec3 m_step{0, 0, 0};
    engine::Quat m_stepRotation{1, 0, 0, 0};
    bool m_stepKnown = false;
    bool m_started = false;
    bool m_listed = false;
};
