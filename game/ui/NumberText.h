// An integer shown in a text label that counts towards the value written to it, `step` per
// frame (not per second), asking its scale animator for a pulse on every frame it steps.
// The coin counter of the gameplay overlay is one.
#pragma once

#include <cstdint>

#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "game/ui/LocalScaleAnimator.h"

namespace engine {
class TextLabel;
}

class NumberText : public engine::Behaviour {
public:
    engine::Ref<engine::TextLabel> text;  // required
    int32_t step = 1;                     // at least 1
    engine::Ref<LocalScaleAnimator> scaleAnimator;

    /// The target, not the value shown.
    int32_t value() const { return m_targetValue; }
    /// Sets the target; the shown value counts towards it frame by frame.
    void SetValue(int32_t targetValue) { m_targetValue = targetValue; }
    /// Target and shown value at once, written to the label now; no counting, no pulse.
    void SetValueInstant(int32_t value);
    int32_t shownValue() const { return m_currentValue; }
    bool valueChanged() const { return m_valueChanged; }

    static void Reflect(engine::TypeInfo<NumberText>& t) {
        t.Field("text", &NumberText::text)
            .Field("step", &NumberText::step)
            .Field("scaleAnimator", &NumberText::scaleAnimator)
            .Method("SetValue", &NumberText::SetValue)
            .Method("SetValueInstant", &NumberText::SetValueInstant);
    }

protected:
    /// Shows the current value (0 until something else is set).
    void Awake() override;
    void Update() override;

private:
    void UpdateText();

    bool m_valueChanged = false;
    int32_t m_targetValue = 0;
    int32_t m_currentValue = 0;
};
