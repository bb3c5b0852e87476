#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/ui/Text.h"

namespace pl {

// On a manual-activation loading scene: shows its prompt once the target is ready and lets
// the next key or touch switch to it.
class PressAnyKeyToContinue : public Behaviour {
  PL_BEHAVIOUR(PressAnyKeyToContinue)
 public:
  // The prompt label on this object.
  Ref<Text> text;
  bool sceneIsReady = false;

  void Start() override;
  void Update() override;
};

}  // namespace pl
