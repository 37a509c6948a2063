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

    static void Reflect(engine::TypeInfo<TransformRotator>& t) {
        t.Field("angles", &TransformRotator::angles);
    }
};
