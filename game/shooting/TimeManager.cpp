#include "game/shooting/TimeManager.h"

#include "engine/content/Reflect.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"

void TimeManager::Reflect(engine::TypeInfo<TimeManager>& t) {
    t.Field("fixedDeltaTime", &TimeManager::fixedDeltaTime)
        .Field("timeScaleChangeSpeed", &TimeManager::timeScaleChangeSpeed)
        .Field("expectedScale", &TimeManager::expectedScale)
        .Field("normalScale", &TimeManager::normalScale)
        .Field("slowDownScale", &TimeManager::slowDownScale)
        .Method("SetNormalScale", &TimeManager::SetNormalScale)
        .Method("SlowDownScale", &TimeManager::SlowDownScale);
}

GR_REGISTER_COMPONENT(TimeManager);

void TimeManager::SetNormalScale() {
    expectedScale = normalScale;
}

void TimeManager::SlowDownScale() {
    expectedScale = slowDownScale;
}

void TimeManager::Update() {
    const float scale = engine::Time::timeScale();
    if (scale == expectedScale) return;
    // Game time drives the approach, so it slows down along with the scale it changes.
    const float next =
        engine::MoveTowards(scale, expectedScale, timeScaleChangeSpeed * engine::Time::deltaTime());
    engine::Time::SetTimeScale(next);
    // As many physics steps per real second at any scale, each covering less game time.
    engine::Time::SetFixedDeltaTime(fixedDeltaTime * next);
}
