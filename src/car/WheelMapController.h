#pragma once

#include <memory>
#include <vector>

#include "car/WheelFitting.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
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
  // The mounts (found at start), the fitted wheels and the wheel models.
  car::WheelFitting fitting;
  int currentCarId = 0;
  int currentWheelSetId = 0;

  static void Bind(Registry& r);

  void Start() override;

  // Fits wheel set `currentWheelSetId`; unlike the garage it leaves the field of that name alone.
  void ChangeWheels(int currentWheelSetId);
};

}  // namespace pl
