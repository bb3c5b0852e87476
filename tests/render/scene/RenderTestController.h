#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"

namespace pl {

class Text;
class Transform;

// Drives the "RenderTest" scene: turns the turntable, steps through the body archetypes and
// their wheels, and shows the immediate-mode pass (frame rate, a box) over the frame.
class RenderTestController : public Behaviour {
  PL_BEHAVIOUR(RenderTestController)
 public:
  static void Bind(Registry& r);

  Ref<Transform> turntable;
  Ref<Text> carLabel;
  float turnSpeed = 12.0f;  // degrees per second
  int current = 0;

  void Start() override;
  void Update() override;
  void OnGUI() override;
  void NextCar();
  void PreviousCar();
  // Builds the car `current` on the turntable, replacing the one there.
  void ShowCar();

 private:
  Ref<GameObject> car_;
  float fps_ = 60.0f;
};

}  // namespace pl
