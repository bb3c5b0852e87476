#pragma once

#include <string>

#include "platform/engine/Event.h"
#include "platform/engine/ui/Selectable.h"

namespace pl {

class Button : public Selectable {
  PL_BEHAVIOUR(Button)
 public:
  Event<> onClick;
  // A click as the pointer makes it: nothing when not interactable or inactive.
  bool Press();
};

}  // namespace pl
