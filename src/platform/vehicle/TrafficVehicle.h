#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"

namespace pl {

class CarController;

// The traffic kit's vehicle read-out over a car controller on the same object.
class TrafficVehicle : public Behaviour {
  PL_BEHAVIOUR(TrafficVehicle)
 public:
  Ref<CarController> car;

  float speed() const;  // km/h
  // Forward gear number from 1, or 0 in reverse.
  int currentGear() const;
  bool automaticGear() const;
  // Between gears, or with the engine off.
  bool neutralGear() const;
  float motorRPM() const;
  // The engine speed from idle (0) to where its limiter cuts (1).
  float revShare() const;
  // How far the engine is from its shift-up point: 0 at idle to 100 at the shift.
  float shiftPower() const;

  void Awake() override;
};

}  // namespace pl
