#pragma once

#include "platform/engine/Behaviour.h"

namespace pl {

// Sits in the game's first scene: starts the ads subsystem when that scene starts.
class AppTrackingTransparencyExample : public Behaviour {
  PL_BEHAVIOUR(AppTrackingTransparencyExample)
 public:
  void Start() override;
};

}  // namespace pl
