// The clocks' storage, written only by the frame loop (internal to the engine).
#pragma once

namespace engine {

struct TimeState {
    double time = 0;
    double unscaledTime = 0;
    double fixedTime = 0;
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.02f;
    float timeScale = 1;
    float maximumDeltaTime = 1.0f / 3.0f;
    int frameCount = 0;
    bool inFixed = false;

    static TimeState& Get();
};

}  // namespace engine
