#include "engine/core/Time.h"

#include <algorithm>
#include <cmath>

#include "engine/core/TimeState.h"

namespace engine {

TimeState& TimeState::Get() {
    static TimeState state;
    return state;
}

namespace {
TimeState& S() { return TimeState::Get(); }
}  // namespace

float Time::time() { return static_cast<float>(timeAsDouble()); }
double Time::timeAsDouble() { return S().inFixed ? S().fixedTime : S().time; }
float Time::deltaTime() { return S().inFixed ? S().fixedDeltaTime : S().deltaTime; }
float Time::unscaledTime() { return static_cast<float>(S().unscaledTime); }
double Time::unscaledTimeAsDouble() { return S().unscaledTime; }
float Time::unscaledDeltaTime() { return S().unscaledDeltaTime; }
float Time::fixedTime() { return static_cast<float>(S().fixedTime); }
float Time::fixedDeltaTime() { return S().fixedDeltaTime; }
void Time::SetFixedDeltaTime(float seconds) { S().fixedDeltaTime = std::max(seconds, 0.0001f); }
float Time::timeScale() { return S().timeScale; }
void Time::SetTimeScale(float scale) {
    // NaN would make game time NaN for good, and +inf (or a huge scale) would keep the
    // fixed-step catch-up busy for ever: NaN leaves the scale as it was, the rest is clamped.
    if (std::isnan(scale)) return;
    S().timeScale = std::clamp(scale, 0.0f, MAX_TIME_SCALE);
}
float Time::maximumDeltaTime() { return S().maximumDeltaTime; }
void Time::SetMaximumDeltaTime(float seconds) { S().maximumDeltaTime = std::max(seconds, 0.0001f); }
int Time::frameCount() { return S().frameCount; }
bool Time::inFixedTimeStep() { return S().inFixed; }
void Time::Reset() { S() = TimeState{}; }

}  // namespace engine
