#include "game/ui/LocalScaleAnimator.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

GR_REGISTER_COMPONENT(LocalScaleAnimator);

void LocalScaleAnimator::Awake() {
    originalScale = transform().localScale();
}

void LocalScaleAnimator::DoScaleEffectOnce() {
    StartScaleEffect(false);
}

void LocalScaleAnimator::DoScaleEffectEndless() {
    StartScaleEffect(true);
}

void LocalScaleAnimator::StartScaleEffect(bool endless) {
    if (m_scaleRoutine.IsRunning()) return;
    m_scaleRoutine = StartRoutine(ScaleRoutine(endless));
}

void LocalScaleAnimator::StopEffect() {
    if (m_scaleRoutine.IsRunning()) StopRoutine(m_scaleRoutine);  // ends the step it waits on too
    m_scaleRoutine = {};
    transform().SetLocalScale(originalScale);
}

engine::Routine LocalScaleAnimator::ScaleRoutine(bool endless) {
    const float half = totalTime * 0.5f;
    targetScale = transform().localScale() * scaleMultiplier;
    do {
        co_await ScaleTo(originalScale, targetScale, 1.0f / half);
        co_await ScaleTo(targetScale, originalScale, 1.0f / half);
    } while (endless);
}

engine::Routine LocalScaleAnimator::ScaleTo(engine::Vec3 from, engine::Vec3 to, float speed) {
    float t = 0;
    SetScale(from, to, t);
    co_await engine::NextFrame{};
    while (true) {
        // A frame without game time does not advance the step: a zero-length pulse has an
        // infinite speed, and 0 x infinity would leave t at NaN, never ending the step.
        if (const float dt = engine::Time::deltaTime(); dt > 0) t += dt * speed;
        if (t >= 1) co_return;
        SetScale(from, to, t);
        co_await engine::NextFrame{};
    }
}

void LocalScaleAnimator::SetScale(const engine::Vec3& from, const engine::Vec3& to, float t) {
    transform().SetLocalScale(from + (to - from) * engine::Clamp01(curve.Evaluate(t)));
}
