#pragma once

#include "content/models/CarBodyShape.h"
#include "content/models/WheelStyle.h"
#include "platform/engine/Color.h"

namespace pl {

// The cars of the "RenderTest" scene: one of every body archetype, each with its own paint and rim.
class RenderTestCars {
 public:
  struct Car {
    CarBodyShape shape;
    Color paint;
    WheelStyle wheels;
  };
  static int Count();
  static const Car& Get(int index);
};

}  // namespace pl
