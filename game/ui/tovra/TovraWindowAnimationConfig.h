// How interface windows move between their closed and opened poses: the easing curves, the two
// alpha values and the speed. A shared content asset (assets/ui/*.json, read through the asset
// database as {"asset": "ui/<name>.json"}); several windows may use one, and they only read it.
#pragma once

#include "engine/content/Reflect.h"
#include "engine/core/Curve.h"
#include "engine/core/Object.h"

namespace engine {
class UiRect;
class GroupAlpha;
}  // namespace engine

namespace Tovra {

class TovraWindowAnimationConfig {
public:
    /// Opening time (0..1) -> eased fraction of the move from the closed to the opened pose.
    engine::Curve openingCurve;
    /// Closing time (0..1) -> eased fraction of the move from the opened to the closed pose.
    engine::Curve closingCurve;
    float hiddenAlpha = 1;   // group alpha at the closed end
    float visibleAlpha = 1;  // group alpha at the opened end
    /// Transition time units per second of game time: a full transition lasts 1 / speed seconds.
    float speed = 1;
    /// Passes the alpha fraction once more through the curve: alpha follows c(c(t)).
    bool useCurvesForAlpha = false;

    virtual ~TovraWindowAnimationConfig() = default;

    /// Poses `target` on the way from `closed` to `opened` (opening) or back (closing) at
    /// transition time `time`, passing through `middle` at half of the eased fraction, and
    /// sets the group's alpha. An absent `middle` gives the two-rectangle form.
    virtual void Lerp(engine::UiRect* target, engine::GroupAlpha* canvasGroup, bool opening, float time,
                      const engine::UiRect* closed, const engine::UiRect* middle,
                      const engine::UiRect* opened) const;
    /// Poses `target` between `closed` and `opened` at transition time `time` and sets the
    /// group's alpha. What a window calls for every pose.
    virtual void Lerp(engine::UiRect* target, engine::GroupAlpha* canvasGroup, bool opening, float time,
                      const engine::UiRect* closed, const engine::UiRect* opened) const;

    /// Writes to `target` the unclamped interpolation between two rectangles, in this order:
    /// anchorMin, anchorMax, local scale, local rotation (component-wise, normalised), local
    /// position, anchoredPosition. Does nothing when any of the three is missing.
    static void Lerp(engine::UiRect* target, const engine::UiRect* from, const engine::UiRect* to, float t);

    static void Reflect(engine::RecordInfo<TovraWindowAnimationConfig>& r) {
        r.Field("openingCurve", &TovraWindowAnimationConfig::openingCurve)
            .Field("closingCurve", &TovraWindowAnimationConfig::closingCurve)
            .Field("hiddenAlpha", &TovraWindowAnimationConfig::hiddenAlpha)
            .Field("visibleAlpha", &TovraWindowAnimationConfig::visibleAlpha)
            .Field("speed", &TovraWindowAnimationConfig::speed)
            .Field("useCurvesForAlpha", &TovraWindowAnimationConfig::useCurvesForAlpha);
    }

private:
    const engine::Curve& CurveFor(bool opening) const { return opening ? openingCurve : closingCurve; }
    float Eased(bool opening, float time) const;
    void SetAlpha(engine::GroupAlpha* canvasGroup, bool opening, float eased) const;
};

}  // namespace Tovra
