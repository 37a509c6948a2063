/*
 * Funnels value changes made by calls through SetValue, which settles on a legal value, writes the
 * fill's anchors and only then fires the event, so listeners find value and fill in step. The
 * reflected `value` field can be set without it, which is why OnEnable refreshes the fill too.
 */
#include "engine/ui/Slider.h"

#include <cmath>

#include "engine/content/Reflect.h"
#include "engine/math/Math.h"
#include "engine/ui/UiModule.h"
#include "engine/ui/UiRect.h"

namespace engine {

void Slider::SetValue(float v) {
    if (std::isnan(v)) return;  // a NaN would stick: every later comparison with it fails
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    float next = Clamp(v, lo, hi);
    if (wholeNumbers) next = std::round(next);
    // Compared after clamping and rounding: with wholeNumbers, 2.2 and then 2.4 both become 2 and
    // fire once.
    if (next == value) return;
    value = next;
    UpdateFill();
    onValueChanged.Invoke(value);
}

float Slider::normalizedValue() const {
    if (maxValue == minValue) return 0;
    // A reversed range works as well: min 10, max 0 and value 4 give -6 / -10 = 0.6.
    return Clamp01((value - minValue) / (maxValue - minValue));
}

void Slider::SetNormalizedValue(float fraction) {
    SetValue(minValue + (maxValue - minValue) * Clamp01(fraction));
}

void Slider::UpdateFill() {
    if (UiRect* fill = fillRect.get()) {
        fill->anchorMin.x = 0;
        fill->anchorMax.x = normalizedValue();
    }
}

void Slider::OnEnable() {
    UiModule::Ensure();
    UpdateFill();
}

void Slider::Reflect(TypeInfo<Slider>& t) {
    t.Method("SetEnabled", &Behaviour::SetEnabled)
        .Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("value", &Slider::value)
        .Field("wholeNumbers", &Slider::wholeNumbers)
        .Field("interactable", &Slider::interactable)
        .Field("fillRect", &Slider::fillRect)
        .Field("onValueChanged", &Slider::onValueChanged)
        .Method("SetValue", &Slider::SetValue);
}

GR_REGISTER_COMPONENT(Slider);

}  // namespace engine
