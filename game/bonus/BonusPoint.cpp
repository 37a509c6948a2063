/*
 * Shows and hides one numbered segment by animating its scale, and keeps its label in step with
 * its value and rotation. Show and Hide first stop the animation in progress, so at most one
 * routine drives the scale. They then either set the final scale or start a routine that follows
 * scaleCurve.
 */
#include "game/bonus/BonusPoint.h"

#include <string>

#include "engine/content/Reflect.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/TextLabel.h"

void BonusPoint::Reflect(engine::TypeInfo<BonusPoint>& t) {
    t.Field("value", &BonusPoint::value)
        .Field("renderer", &BonusPoint::renderer)
        .Field("scaleSpeed", &BonusPoint::scaleSpeed)
        .Field("scaleCurve", &BonusPoint::scaleCurve)
        .Field("delay", &BonusPoint::delay)
        .Method("Show", &BonusPoint::Show)
        .Method("Hit", &BonusPoint::Hit);
}

GR_REGISTER_COMPONENT(BonusPoint);

void BonusPoint::Start() {
    WriteLabel();
}

void BonusPoint::WriteLabel() {
    if (engine::TextLabel* label = GetComponentInChildren<engine::TextLabel>())
        label->text = std::to_string(value);
}

// Searches inactive children too and keeps the result; while nothing is found, the next call
// searches again.
engine::Transform* BonusPoint::LabelTransform() {
    if (!m_label)
        if (engine::TextLabel* label = GetComponentInChildren<engine::TextLabel>(true)) m_label = &label->transform();
    return m_label.get();
}

void BonusPoint::KeepLabelUpright() {
    engine::Transform* label = LabelTransform();
    // Only a label right under the point: one deeper has turns of its own to keep.
    if (!label || label->parent() != &transform()) return;
    // The two local rotations cancel: a point turned by 135 degrees gets a label turned by -135,
    // level with the point's parent.
    label->SetLocalRotation(glm::inverse(transform().localRotation()));
}

void BonusPoint::Show(bool instant) {
    // Activation comes first, because StartScaleAnimation refuses to run on an inactive object.
    sceneObject().SetActive(true);
    StopScaleAnimation();
    if (instant)
        transform().SetLocalScale(NORMAL_SCALE);
    else
        StartScaleAnimation(NORMAL_SCALE, false, true);
}

void BonusPoint::Hide(bool instant, bool delayEnabled) {
    StopScaleAnimation();
    if (instant)
        transform().SetLocalScale(HIDE_SCALE);
    else if (sceneObject().activeInHierarchy())
        StartScaleAnimation(HIDE_SCALE, true, delayEnabled);
}

// Only the first hit counts; it hides the point without the random delay.
void BonusPoint::Hit() {
    if (m_hit) return;
    m_hit = true;
    Hide(false, false);
}

void BonusPoint::StopScaleAnimation() {
    if (m_scaleRoutine.IsRunning()) StopRoutine(m_scaleRoutine);
    m_scaleRoutine = {};
}

void BonusPoint::StartScaleAnimation(engine::Vec3 to, bool deactivateAtEnd, bool useDelay) {
    // A point under an inactive parent cannot run a routine; it keeps its scale until shown again.
    if (!sceneObject().activeInHierarchy()) return;
    // Starting from the current scale lets an interrupted animation reverse without a jump.
    m_scaleRoutine = StartRoutine(ScaleAnimation(transform().localScale(), to, deactivateAtEnd, useDelay));
}

engine::Routine BonusPoint::ScaleAnimation(engine::Vec3 from, engine::Vec3 to, bool deactivateAtEnd,
                                           bool useDelay) {
    if (useDelay) co_await engine::WaitSeconds{engine::Random::Range(delay.min, delay.max)};
    // Unclamped blend: a curve that overshoots makes the point pop past its size and settle.
    auto pose = [&](float t) { transform().SetLocalScale(from + (to - from) * scaleCurve.Evaluate(t)); };
    // The starting pose is held for one frame, so the time of the frame that began the animation
    // is not counted.
    float t = 0;
    pose(t);
    co_await engine::NextFrame{};
    while (true) {
        // A scaleSpeed of 2 finishes in half a second.
        t += engine::Time::deltaTime() * scaleSpeed;
        if (!(t < 1)) break;
        pose(t);
        co_await engine::NextFrame{};
    }
    // Sets the exact target, whatever value the curve ends on.
    transform().SetLocalScale(to);
    // Deactivating ends this routine; nothing may follow it.
    if (deactivateAtEnd) sceneObject().SetActive(false);
}
