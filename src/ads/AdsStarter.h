#pragma once

#include "platform/engine/Behaviour.h"

namespace pl {

// Sits in the game's first scene: starts the ads subsystem when that scene starts.
class AdsStarter : public Behaviour {
  PL_BEHAVIOUR(AdsStarter)
 public:
  void Start() override;
};

}  // namespace pl
