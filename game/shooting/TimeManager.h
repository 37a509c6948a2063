// Owns the engine's time scale. Other code names a target (normal or slowed); every frame the
// scale eases towards it, and while it changes the fixed physics step is kept proportional to
// it, so physics runs as many steps per real second at any scale.
#pragma once

#include "game/common/SceneSingleton.h"

namespace engine {
template <class T>
class TypeInfo;
}

class TimeManager : public SceneSingleton<TimeManager> {
public:
    /// Fixed physics step at time scale 1; must be greater than 0.
    float fixedDeltaTime = 0;
    /// Approach rate, scale units per second of game time.
    float timeScaleChangeSpeed = 4;
    float expectedScale = 1;
    float normalScale = 1;
    float slowDownScale = 0.2f;

    void SetNormalScale();
    void SlowDownScale();

    static void Reflect(engine::TypeInfo<TimeManager>& t);

protected:
    void Update() override;
};
