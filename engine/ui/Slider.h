// A horizontal value bar. The fill rectangle's anchors are set to cover the value's fraction of
// its parent (anchorMin.x = 0, anchorMax.x = fraction), so a fill Image shows the value.
// While interactable, a press on the slider sets the value from the pointer's x across the
// slider's rectangle, and dragging keeps following it until release.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/core/Object.h"

namespace engine {

template <class T>
class TypeInfo;
class UiRect;

class Slider : public Behaviour {
public:
    float minValue = 0;
    float maxValue = 1;
    float value = 0;
    bool wholeNumbers = false;
    bool interactable = true;
    Ref<UiRect> fillRect;
    EventList<float> onValueChanged;

    /// Sets the value clamped to [minValue, maxValue] (rounded with wholeNumbers); fires
    /// onValueChanged when it changed. NaN is ignored.
    void SetValue(float v);
    /// The value as a fraction of the range, clamped to [0, 1]; 0 for an empty range.
    float normalizedValue() const;
    void SetNormalizedValue(float fraction);
    /// Writes the fill rectangle's anchors for the current value.
    void UpdateFill();

    static void Reflect(TypeInfo<Slider>& t);

protected:
    void OnEnable() override;
};

}  // namespace engine
