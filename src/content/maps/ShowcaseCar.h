#pragma once

#include "platform/engine/Math.h"

namespace pl {

class CarDashboard;
class Engine;

// Internal to pl_content_maps: the dashboard showcase, an open roadster of primitives parked on
// a pad, whose lights blink and whose needles, steering wheel and front wheels sweep
// (CarDashboard). The object is "ShowcaseCar".
class ShowcaseCar {
 public:
  static CarDashboard* Build(Engine& e, Vec3 at, float heading);
};

}  // namespace pl
