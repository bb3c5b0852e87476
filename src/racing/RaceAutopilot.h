#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"

namespace pl {

class AiDriver;
class CarController;
class RaceManager;
class TimeAttackRaceManager;
class WaypointsContainer;

// The computer driver for the player's own car, for demos, benchmarks and scripted runs: it
// sets the car controller's inputs (as the player's touch controls would) to follow the
// scene's "AIWaypoints" ring, holding `cruiseSpeed` and slowing for sharp bends. While the
// scene's opponent ("AICar") is held at the start, it holds too, so it never jumps the start;
// after the finish it stops.
class RaceAutopilot : public Behaviour {
  PL_BEHAVIOUR(RaceAutopilot)
 public:
  Ref<WaypointsContainer> route;  // "AIWaypoints" when unset at start
  float cruiseSpeed = 110.0f;  // km/h on straights
  float cornerSpeed = 55.0f;  // km/h through a bend of `sharpBend` degrees or more
  float sharpBend = 60.0f;  // degrees between the car's heading and the next waypoint
  float fullLock = 35.0f;  // degrees off the heading that ask for full steering
  float reachedDistance = 12.0f;  // metres at which a waypoint counts as reached
  int nextPoint = 0;

  void Start() override;
  void FixedUpdate() override;
  void OnDisable() override;

 private:
  bool Held() const;
  // The route's waypoints that still exist, in order; made again only when an object has come
  // or gone or the route or its list has changed.
  const std::vector<Transform*>& Points();

  Ref<CarController> car_;
  Ref<AiDriver> opponent_;
  Ref<RaceManager> circuit_;
  Ref<TimeAttackRaceManager> timeAttack_;
  std::vector<Transform*> points_;
  struct PointsOf {
    uint64_t hierarchy = 0;
    const WaypointsContainer* route = nullptr;
    const void* list = nullptr;
    size_t count = 0;
    bool operator==(const PointsOf&) const = default;
  } points_of_;
};

}  // namespace pl
