#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"
#include "racing/RoadLine.h"

namespace pl {

class CarController;

// Puts the player's car back on the road, at the nearest place of the centre line behind it,
// facing the way the road runs and at rest: when the RESET button calls Reset, and by itself
// when the car falls below the world, leaves the playable area or lies on its roof or side for
// a while. Only the car moves: a race's checkpoints and clocks are left as they are.
class CarRecovery : public Behaviour {
  PL_BEHAVIOUR(CarRecovery)
 public:
  static constexpr const char* kObjectName = "CarRecovery";
  static void Bind(Registry& r);

  RoadLine road;
  // The playable area on the ground (x, z); a car outside it is brought back.
  Vec2 areaMin{-1e9f}, areaMax{1e9f};
  // Without a road: the place and heading (degrees) the car is brought back to.
  Vec3 home{0.0f};
  float homeHeading = 0.0f;

  // The car to look after; the chase camera's car when unset.
  Ref<CarController> car;
  int resets = 0;  // how often the car was put back
  float tippedSeconds = 0.0f;  // how long the car has lain on its roof or side

  void Reset();
  int Resets() { return resets; }
  void FixedUpdate() override;

 private:
  CarController* Car();
  float lowest_road_ = 0.0f;
  bool lowest_known_ = false;
};

}  // namespace pl
