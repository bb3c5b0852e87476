#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"

namespace pl {

class DrivingControls;

// Highlights which steering mode the on-screen driving controls use. The option buttons
// switch the mode on `mb` and then call ChangeSteering so that the highlight follows.
class SteeringSelection : public Behaviour {
  PL_BEHAVIOUR(SteeringSelection)
 public:
  // The options touch buttons, tilt and steering wheel, each with an image.
  Ref<GameObject> a, b, c;
  Ref<DrivingControls> mb;

  static void Bind(Registry& r) { r.Bind("ChangeSteering", &SteeringSelection::ChangeSteering); }

  void Start() override { HighlightSelectedSteer(); }

  // Changes no mode itself: follows the one the controls report.
  void ChangeSteering() { HighlightSelectedSteer(); }
  void HighlightSelectedSteer();
};

}  // namespace pl
