/*
 * Works out where a window stands, and how opaque its group is, at a given moment of a transition.
 * The instance Lerp overloads ease the time, pick the start and end rectangles by direction, let
 * the static Lerp write the pose, and then set the alpha from the same eased fraction. Nothing
 * here keeps progress between calls: each result follows from the arguments and the config's
 * fields alone. The loader registered below builds configs from JSON.
 */
#include "game/ui/tovra/TovraWindowAnimationConfig.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/content/AssetDatabase.h"
#include "engine/math/Math.h"
#include "engine/ui/GroupAlpha.h"
#include "engine/ui/UiRect.h"

namespace Tovra {

namespace {

// Window animation configs are files under assets/ui/.
const bool g_registered = engine::AssetDatabase::RegisterLoader<TovraWindowAnimationConfig>(
    "ui",
    [](const nlohmann::json& file, engine::ReadContext& ctx) -> std::shared_ptr<TovraWindowAnimationConfig> {
        auto config = std::make_shared<TovraWindowAnimationConfig>();
        ctx.Read(file, *config);
        // Once the context reports a failure, the partly filled config is dropped and the caller
        // gets null.
        return ctx.failed() ? nullptr : config;
    },
    "TovraWindowAnimationConfig");

// The fraction is not clamped, so a curve that overshoots carries the pose past its end: from 0 to
// 10 at 1.1 gives 11.
engine::Vec2 Mix(const engine::Vec2& a, const engine::Vec2& b, float t) {
    return a + (b - a) * t;
}
engine::Vec3 Mix(const engine::Vec3& a, const engine::Vec3& b, float t) {
    return a + (b - a) * t;
}

// Component-wise, as the poses were authored; the result is normalised (identity if it vanishes).
engine::Quat Mix(const engine::Quat& a, const engine::Quat& b, float t) {
    engine::Quat q(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
                   a.z + (b.z - a.z) * t);
    const float length = glm::length(q);
    // Opposite quaternions, q and -q, cancel to zero at t = 0.5; dividing by that length would
    // yield not-a-number.
    if (length <= 1e-12f) return engine::QuatIdentity();
    return q / length;
}

}  // namespace

float TovraWindowAnimationConfig::Eased(bool opening, float time) const {
    const engine::Curve& curve = CurveFor(opening);
    // Without keys the motion is linear.
    return curve.empty() ? time : curve.Evaluate(time);
}

void TovraWindowAnimationConfig::SetAlpha(engine::GroupAlpha* canvasGroup, bool opening, float eased) const {
    if (!canvasGroup) return;
    const float a = opening ? hiddenAlpha : visibleAlpha;
    const float b = opening ? visibleAlpha : hiddenAlpha;
    const float f = useCurvesForAlpha ? CurveFor(opening).Evaluate(eased) : eased;
    // Unlike the pose, alpha cannot overshoot: with ends 0 and 1, a fraction of 1.1 still gives 1.
    canvasGroup->alpha = a + (b - a) * engine::Clamp01(f);
}

void TovraWindowAnimationConfig::Lerp(engine::UiRect* target, engine::GroupAlpha* canvasGroup, bool opening,
                                      float time, const engine::UiRect* closed,
                                      const engine::UiRect* opened) const {
    const float e = Eased(opening, time);
    const engine::UiRect* from = opening ? closed : opened;
    const engine::UiRect* to = opening ? opened : closed;
    Lerp(target, from, to, e);
    SetAlpha(canvasGroup, opening, e);
}

void TovraWindowAnimationConfig::Lerp(engine::UiRect* target, engine::GroupAlpha* canvasGroup, bool opening,
                                      float time, const engine::UiRect* closed, const engine::UiRect* middle,
                                      const engine::UiRect* opened) const {
    const float e = Eased(opening, time);
    const engine::UiRect* from = opening ? closed : opened;
    const engine::UiRect* to = opening ? opened : closed;
    // A missing or destroyed middle falls back to the direct path.
    if (!engine::IsAlive(middle)) {
        Lerp(target, from, to, e);
    } else if (e < 0.5f) {
        // Each half is stretched to a full 0..1: e = 0.25 is halfway to the middle, e = 0.75
        // halfway from it to the end. The clamp stops overshoot here, so e = 1.1 rests at the end
        // pose.
        Lerp(target, from, middle, engine::Clamp01(e / 0.5f));
    } else {
        Lerp(target, middle, to, engine::Clamp01((e - 0.5f) / 0.5f));
    }
    SetAlpha(canvasGroup, opening, e);
}

void TovraWindowAnimationConfig::Lerp(engine::UiRect* target, const engine::UiRect* from,
                                      const engine::UiRect* to, float t) {
    if (!engine::IsAlive(target) || !engine::IsAlive(from) || !engine::IsAlive(to)) return;
    target->anchorMin = Mix(from->anchorMin, to->anchorMin, t);
    target->anchorMax = Mix(from->anchorMax, to->anchorMax, t);
    target->SetLocalScale(Mix(from->localScale(), to->localScale(), t));
    target->SetLocalRotation(Mix(from->localRotation(), to->localRotation(), t));
    target->SetLocalPosition(Mix(from->localPosition(), to->localPosition(), t));
    target->anchoredPosition = Mix(from->anchoredPosition, to->anchoredPosition, t);
}

}  // namespace Tovra
