// Game and real clocks of the frame loop. Inside the fixed-step phase `time` reads `fixedTime`
// and `deltaTime` reads `fixedDeltaTime`.
#pragma once

namespace engine {

class Time {
public:
    static float time();
    static float deltaTime();
    static float unscaledTime();
    static float unscaledDeltaTime();
    static float fixedTime();
    static float fixedDeltaTime();
    /// Read anew by every fixed step (slow motion changes it between steps).
    static void SetFixedDeltaTime(float seconds);
    static float timeScale();
    /// Clamped to [0, MAX_TIME_SCALE]; NaN is ignored. At 0 no fixed step runs and game time
    /// stands still.
    static void SetTimeScale(float scale);
    static constexpr float MAX_TIME_SCALE = 100.0f;
    static float maximumDeltaTime();
    static void SetMaximumDeltaTime(float seconds);
    static int frameCount();
    static bool inFixedTimeStep();

    /// Full-precision clocks for schedulers.
    static double timeAsDouble();
    static double unscaledTimeAsDouble();

private:
    friend class Engine;
    static void Reset();
};

}  // namespace engine
