/*
 * Eases the engine's time scale towards a requested target and lets a short hit-stop interrupt
 * that. Requests only record state, a target or a frame count; Update() carries them out, one step
 * per call. A running hit-stop takes precedence, and the easing and pitch steps wait until it
 * ends. Scale changes go through Apply(), so the fixed physics step moves with them.
 */
#include "game/shooting/TimeManager.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/content/Reflect.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"

void TimeManager::Reflect(engine::TypeInfo<TimeManager>& t) {
    t.Field("fixedDeltaTime", &TimeManager::fixedDeltaTime)
        .Field("timeScaleChangeSpeed", &TimeManager::timeScaleChangeSpeed)
        .Field("expectedScale", &TimeManager::expectedScale)
        .Field("normalScale", &TimeManager::normalScale)
        .Field("slowDownScale", &TimeManager::slowDownScale)
        .Field("slowPitch", &TimeManager::slowPitch)
        .Field("hitStopFrames", &TimeManager::hitStopFrames)
        .Field("hitStopScale", &TimeManager::hitStopScale)
        .Method("SetNormalScale", &TimeManager::SetNormalScale)
        .Method("SlowDownScale", &TimeManager::SlowDownScale)
        .Method("HitStop", &TimeManager::HitStop);
}

GR_REGISTER_COMPONENT(TimeManager);

void TimeManager::SetNormalScale() {
    expectedScale = normalScale;
}

void TimeManager::SlowDownScale() {
    expectedScale = slowDownScale;
}

void TimeManager::HitStop() {
    // The second half of a hit-stop's life counts too: after the last held frame the counter is 0
    // but m_stopped stays set until the next Update(), and a request in that gap is dropped.
    if (inHitStop() || hitStopFrames <= 0) return;
    m_hitStopLeft = std::min(hitStopFrames, 30);
}

float TimeManager::slowMotion() const {
    const float span = normalScale - slowDownScale;
    // Equal, reversed or NaN scales leave no range to measure, so this reports no slowing and
    // avoids dividing by zero.
    if (!(span > 0)) return 0;
    const float scale = m_stopped ? m_resumeScale : engine::Time::timeScale();
    // With scales 1 and 0.2, a current scale of 0.6 gives 0.4 / 0.8 = 0.5.
    const float amount = (normalScale - scale) / span;
    return std::isfinite(amount) ? std::clamp(amount, 0.0f, 1.0f) : 0.0f;
}

void TimeManager::Apply(float scale) {
    engine::Time::SetTimeScale(scale);
    // As many physics steps per real second at any scale, each covering less game time.
    engine::Time::SetFixedDeltaTime(fixedDeltaTime * scale);
}

void TimeManager::ApplyPitch() {
    // Half slowed with slowPitch 0.7 gives 1 - 0.3 * 0.5 = 0.85.
    const float pitch = 1 + (std::clamp(slowPitch, 0.25f, 1.0f) - 1) * slowMotion();
    if (engine::Audio::pitch() != pitch) engine::Audio::SetPitch(pitch);
}

void TimeManager::Update() {
    if (m_hitStopLeft > 0) {
        if (!m_stopped) {
            m_resumeScale = engine::Time::timeScale();
            m_stopped = true;
            const float hold = std::isfinite(hitStopScale) ? std::clamp(hitStopScale, 0.01f, 1.0f) : 0.05f;
            // The minimum keeps a hit-stop from speeding time up when the scale is already below
            // the hold.
            Apply(std::min(hold, m_resumeScale));
        }
        // A count of 4 holds for four updates; the fifth restores the scale and eases on in the
        // same call.
        --m_hitStopLeft;
        return;
    }
    if (m_stopped) {
        m_stopped = false;
        Apply(m_resumeScale);
    }
    const float scale = engine::Time::timeScale();
    if (scale != expectedScale) {
        // Game time drives the approach, so it slows down along with the scale it changes.
        Apply(engine::MoveTowards(scale, expectedScale, timeScaleChangeSpeed * engine::Time::deltaTime()));
    }
    ApplyPitch();
}

void TimeManager::OnDisable() {
    if (instance != this) return;
    // Nothing may stay held or lowered once the manager is gone (a scene reload, say).
    if (m_stopped) Apply(m_resumeScale);
    m_stopped = false;
    m_hitStopLeft = 0;
    engine::Audio::SetPitch(1);
}
