/*
 * Declares a slider that stores its value in its own units and derives the 0 to 1 position on
 * request.
 */
#pragma once

#include <string>

#include "platform/engine/Event.h"
#include "platform/engine/ui/Selectable.h"

namespace pl {

class Slider : public Selectable {
  PL_BEHAVIOUR(Slider)
 public:
  // Changing a limit does not touch the stored value until the next set.
  float minValue = 0.0f;
  float maxValue = 1.0f;
  bool wholeNumbers = false;
  Event<float> onValueChanged;
  float value() const { return value_; }
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;

 private:
  float value_ = 0.0f;
};

}  // namespace pl
