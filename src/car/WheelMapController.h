#pragma once

#include <memory>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Resources.h"

namespace pl {

// The wheels and tuning of the car driven on a map. When the car starts it fits the wheel set
// installed for the car stored under "selected_car_id" (set 0 when none is stored) on the
// mounts "Wheel Models/FL", "FR", "RL", "RR", then raises the CarController on the same
// object by that car's tuning stages (TuningStages::ApplyToMapCar). Add it to every map car.
class WheelMapController : public Behaviour {
  PL_BEHAVIOUR(WheelMapController)
 public:
  Ref<GameObject> mountedWheelFL, mountedWheelFR, mountedWheelRL, mountedWheelRR;
  // The wheel instances fitted now. A car built with wheels already on its mounts sets these
  // to them, so that the fitting replaces them instead of adding a second set.
  Ref<GameObject> FL, FR, RL, RR;
  // Every model of the "wheels" collection, loaded at start.
  std::vector<std::shared_ptr<Prefab>> wheels;
  int currentCarId = 0;
  int currentWheelSetId = 0;
  // Uniform scale of the fitted wheels: the car's tyre size, set when the car is built.
  float wheelSize = 1.0f;
  Vec3 wheelScale{1.0f};

  static void Bind(Registry& r);

  void Start() override;

  // Fits wheel set `currentWheelSetId`; unlike the garage it leaves the field of that name alone.
  void ChangeWheels(int currentWheelSetId);
};

}  // namespace pl
