#pragma once

#include "platform/engine/Behaviour.h"

namespace pl {

// Shows the stored odometer total on its object's label whenever the label is shown (the
// garage's car screen).
class OdometerLabel : public Behaviour {
  PL_BEHAVIOUR(OdometerLabel)
 public:
  void OnEnable() override;
};

}  // namespace pl
