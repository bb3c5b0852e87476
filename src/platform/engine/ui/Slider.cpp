/*
 * Clamps and optionally rounds a slider's value, raising the event only when the stored value
 * changes.
 */
#include "platform/engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

namespace pl {

void Slider::SetValueWithoutNotify(float v) {
  // The limits are ordered first because std::clamp needs low <= high, and minValue may exceed
  // maxValue.
  v = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
  if (wholeNumbers) v = std::round(v);
  value_ = v;
}

void Slider::SetValue(float v) {
  float before = value_;
  SetValueWithoutNotify(v);
  if (value_ != before) onValueChanged.Invoke(value_);
}

float Slider::normalizedValue() const {
  if (maxValue == minValue) return 0.0f;
  return (value_ - minValue) / (maxValue - minValue);
}

}  // namespace pl
