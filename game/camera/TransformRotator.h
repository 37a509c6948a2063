// Spins an object about its own axes at a constant rate on game time (slow motion slows it,
// time scale 0 stops it).
#pragma once

#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/math/Math.h"

class TransformRotator : public engine::Behaviour {
public:
    /// Degrees per second about the object's own x, y and z axes.
    engine::Vec3 angles{0, 0, 0};

    void Update() override;

private:
    // The step's rotation, worked out again only when the step (rate times frame time) changes:
    // the same value Rotate() would compute every frame.
    engine::Vec3 m_step{0, 0, 0};
    engine::Quat m_stepRotation{1, 0, 0, 0};
    bool m_stepKnown = false;

public:
    static void Reflect(engine::TypeInfo<TransformRotator>& t) {
        t.Field("angles", &TransformRotator::angles);
    }
};
