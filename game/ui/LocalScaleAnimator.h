// A scale pulse: enlarges its object by `scaleMultiplier` and shrinks it back to the scale it had
// at creation over `totalTime` seconds of game time, once or until stopped, following `curve`.
// A start request while a pulse runs is dropped; the running pulse goes on unchanged.
#pragma once

#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Curve.h"
#include "engine/core/Routine.h"
#include "engine/math/Math.h"

class LocalScaleAnimator : public engine::Behaviour {
public:
    /// Overwritten at creation with the object's local scale; every pulse returns to it.
    engine::Vec3 originalScale{1, 1, 1};
    /// Overwritten at the start of each pulse: the scale then × scaleMultiplier.
    engine::Vec3 targetScale{1, 1, 1};
    float totalTime = 0.2f;        // seconds of one enlarge-and-shrink cycle; positive
    float scaleMultiplier = 1.1f;  // from the scale at the start of a pulse to its enlarged scale
    /// Step time 0..1 -> fraction of the way from a step's start scale to its end scale (clamped).
    engine::Curve curve;

    /// One pulse, unless a pulse is running.
    void DoScaleEffectOnce();
    /// Pulses until StopEffect(), unless a pulse is running.
    void DoScaleEffectEndless();
    /// Stops any pulse and puts the object back to originalScale at once.
    void StopEffect();
    bool IsPulsing() const { return m_scaleRoutine.IsRunning(); }

    static void Reflect(engine::TypeInfo<LocalScaleAnimator>& t) {
        t.Field("originalScale", &LocalScaleAnimator::originalScale)
            .Field("targetScale", &LocalScaleAnimator::targetScale)
            .Field("totalTime", &LocalScaleAnimator::totalTime)
            .Field("scaleMultiplier", &LocalScaleAnimator::scaleMultiplier)
            .Field("curve", &LocalScaleAnimator::curve)
            .Method("DoScaleEffectOnce", &LocalScaleAnimator::DoScaleEffectOnce)
            .Method("DoScaleEffectEndless", &LocalScaleAnimator::DoScaleEffectEndless)
            .Method("StopEffect", &LocalScaleAnimator::StopEffect);
    }

protected:
    void Awake() override;

private:
    void StartScaleEffect(bool endless);
    engine::Routine ScaleRoutine(bool endless);
    /// One step: poses at t = 0 at once, then once per frame until t reaches 1 (not posed at 1).
    engine::Routine ScaleTo(engine::Vec3 from, engine::Vec3 to, float speed);
    void SetScale(const engine::Vec3& from, const engine::Vec3& to, float t);

    // The running pulse. A pulse that ended because its object was deactivated counts as ended,
    // so the next request starts a fresh one.
    engine::RoutineHandle m_scaleRoutine;
};
