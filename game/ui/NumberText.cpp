/*
 * Steps the shown integer towards its target once per frame, and rewrites the label only when that
 * integer is stepped, set instantly or first shown.
 */
#include "game/ui/NumberText.h"

#include <algorithm>
#include <string>

#include "engine/ui/TextLabel.h"

GR_REGISTER_COMPONENT(NumberText);

void NumberText::Awake() {
    UpdateText();
}

void NumberText::SetValueInstant(int32_t value) {
    m_targetValue = value;
    m_currentValue = value;
    UpdateText();
}

// With step 5, a shown 3 and a target of 10, successive frames show 8 and then 10; the frame after
// that returns early with valueChanged false.
void NumberText::Update() {
    m_valueChanged = false;
    // In 64 bits: a large step must not wrap around past the target.
    if (m_currentValue < m_targetValue)
        m_currentValue =
            static_cast<int32_t>(std::min<int64_t>(m_targetValue, int64_t{m_currentValue} + step));
    else if (m_currentValue > m_targetValue)
        m_currentValue =
            static_cast<int32_t>(std::max<int64_t>(m_targetValue, int64_t{m_currentValue} - step));
    else
        return;
    m_valueChanged = true;
    if (LocalScaleAnimator* animator = scaleAnimator.get()) animator->DoScaleEffectOnce();
    UpdateText();
}

void NumberText::UpdateText() {
    if (engine::TextLabel* label = text.get()) label->text = std::to_string(m_currentValue);
}
