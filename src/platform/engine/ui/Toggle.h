#pragma once

#include <string>

#include "platform/engine/Event.h"
#include "platform/engine/ui/Selectable.h"

namespace pl {

class Toggle : public Selectable {
  PL_BEHAVIOUR(Toggle)
 public:
  Event<bool> onValueChanged;
  bool isOn() const { return is_on_; }
  void SetIsOn(bool on);
  // Sets the value without raising the event.
  void SetIsOnWithoutNotify(bool on) { is_on_ = on; }
  Ref<GameObject> graphic;  // the check mark, shown while on

 private:
  bool is_on_ = true;
};

}  // namespace pl
