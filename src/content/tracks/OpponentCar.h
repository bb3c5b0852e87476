#pragma once

#include "platform/engine/Math.h"

namespace pl {

class AiDriver;
class Engine;
class WaypointsContainer;
struct OpponentTuning;

// The circuit opponent: the catalogue car of the tuning's car id with its own rigid body and
// four wheel colliders, driven by AiDriver, the visible wheels following the wheel
// colliders, and the trigger "ColliderAI" by which the checkpoints know it.
class OpponentCar {
 public:
  static constexpr const char* kObjectName = "AICar";

  // Null (and an error line) when the car id has no catalogue car.
  static AiDriver* Build(Engine& engine, const OpponentTuning& tuning, Vec3 position, float headingDegrees,
                                  WaypointsContainer* waypoints);
};

}  // namespace pl
