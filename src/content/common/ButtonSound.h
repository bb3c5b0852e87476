#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Registry.h"

namespace pl {

// The click every kit button makes: the button's first design-time listener calls it, so it
// sounds only for a press the button takes (interactable and shown).
class ButtonSound : public Behaviour {
  PL_BEHAVIOUR(ButtonSound)
 public:
  static constexpr const char* kOperation = "PlayClickSound";
  static void Bind(Registry& r);
  void PlayClickSound();
};

}  // namespace pl
