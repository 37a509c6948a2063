// One segment of the bonus wheel: a valued point that grows in, shrinks away when hit, and can be
// brought back. Its number is only shown to the player; nothing in the game reads it.
//
// A point runs at most one scale animation: Show and Hide stop the running one, and the next one
// starts from the scale reached so far. Hit is reached from authored event lists (the onHit of a
// HitListener on the segment, for instance).
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Curve.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/math/Math.h"
#include "game/common/tovra/Limit.h"

namespace engine {
class MeshRenderer;
template <class T>
class TypeInfo;
}  // namespace engine

class BonusPoint : public engine::Behaviour {
public:
    unsigned FrameMessages() const override { return 0; }
    static inline const engine::Vec3 HIDE_SCALE{0.001f, 0.001f, 0.001f};
    static inline const engine::Vec3 NORMAL_SCALE{1, 1, 1};

    int32_t value = 0;
    /// The segment's visible mesh; the bonus circle gives it the material of the point's number.
    engine::Ref<engine::MeshRenderer> renderer;
    /// An animation lasts 1 / scaleSpeed seconds of game time.
    float scaleSpeed = 3;
    /// Progress 0..1 -> blend factor from the start to the end scale, unclamped (may overshoot).
    engine::Curve scaleCurve;
    /// Seconds waited before a delayed animation starts, drawn uniformly in [min, max].
    Tovra::Limit delay{0, 0};

    /// Activates the point; sets NORMAL_SCALE at once, or grows to it after a random delay.
    /// A point that was hit comes back too (and still ignores further hits).
    void Show(bool instant);
    /// Instant: HIDE_SCALE at once, the point stays active. Otherwise an active point shrinks
    /// (after a random delay if `delayEnabled`) and is deactivated at the end; an inactive point
    /// is left as it is.
    void Hide(bool instant, bool delayEnabled);
    /// The first call shrinks the point away without delay; later calls do nothing.
    void Hit();

    /// Writes `value` in decimal into the first text label among the point's descendants.
    void WriteLabel();
    /// Turns that label (a child of the point) back by the point's own turn on the wheel, so the
    /// number stays where it is on the segment but reads upright, facing as the wheel does.
    void KeepLabelUpright();
    bool wasHit() const { return m_hit; }
    bool isAnimating() const { return m_scaleRoutine.IsRunning(); }

    static void Reflect(engine::TypeInfo<BonusPoint>& t);

protected:
    void Start() override;

private:
    void StopScaleAnimation();
    void StartScaleAnimation(engine::Vec3 to, bool deactivateAtEnd, bool useDelay);
    engine::Routine ScaleAnimation(engine::Vec3 from, engine::Vec3 to, bool deactivateAtEnd, bool useDelay);

    engine::Transform* LabelTransform();

    bool m_hit = false;
    engine::Ref<engine::Transform> m_label;
    engine::RoutineHandle m_scaleRoutine;
};
