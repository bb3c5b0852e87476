#include "racing/RaceAutopilot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/WaypointsContainer.h"
#include "racing/AiDriver.h"
#include "racing/RaceManager.h"
#include "racing/TimeAttackRaceManager.h"

namespace pl {

void RaceAutopilot::Start() {
  car_ = GetComponent<CarController>();
  if (!car_) {
    Log::Warning("RaceAutopilot on " + gameObject()->name + " has no CarController to drive; it does nothing");
    SetEnabled(false);
    return;
  }
  if (!route)
    if (GameObject* go = engine().Find("AIWaypoints")) route = go->GetComponent<WaypointsContainer>();
  if (GameObject* go = engine().Find("AICar")) opponent_ = go->GetComponent<AiDriver>();
  if (GameObject* go = engine().Find("RaceManager")) {
    circuit_ = go->GetComponent<RaceManager>();
    timeAttack_ = go->GetComponent<TimeAttackRaceManager>();
  }
  // Start from the waypoint nearest ahead, so a car spawned mid-ring does not turn back.
  if (route) {
    std::vector<Transform*> points = route->GetWaypoints();
    Vec3 here = transform()->position();
    float best = std::numeric_limits<float>::max();
    for (size_t i = 0; i < points.size(); ++i) {
      Vec3 local = transform()->InverseTransformPoint(points[i]->position());
      float d = glm::length(points[i]->position() - here);
      // Positive local z is in front of the car. With no waypoint in front, `nextPoint` keeps the
      // value it had.
      if (local.z > 0 && d < best) {
        best = d;
        nextPoint = static_cast<int>(i);
      }
    }
  }
  car_->externalController = true;
}

void RaceAutopilot::OnDisable() {
  // The car is empty when Start found none and disabled this behaviour, so there is nothing to
  // give back.
  if (CarController* car = car_.get()) {
    car->externalController = false;
    car->SetGas(0);
    car->SetSteer(0);
  }
}

// A missing opponent or manager does not hold the car, so a scene without them can be driven at
// once.
bool RaceAutopilot::Held() const {
  AiDriver* opponent = opponent_.get();
  if (opponent && !opponent->isAwake) return true;
  // After the finish the car stops, as a player would at the results.
  if (RaceManager* race = circuit_.get(); race && race->resultsShown()) return true;
  TimeAttackRaceManager* attack = timeAttack_.get();
  return attack && attack->finished();
}

const std::vector<Transform*>& RaceAutopilot::Points() {
  WaypointsContainer* container = route.get();
  PointsOf now{engine().hierarchyVersion(), container, container ? container->waypoints.data() : nullptr,
               container ? container->waypoints.size() : 0};
  if (now == points_of_ && now.hierarchy != 0) return points_;
  points_of_ = now;
  points_.clear();
  if (container)
    for (const auto& w : container->waypoints)
      if (Transform* t = w.get()) points_.push_back(t);
  return points_;
}

void RaceAutopilot::FixedUpdate() {
  CarController* car = car_.get();
  if (!car) return;
  const std::vector<Transform*>& points = Points();
  if (points.empty() || Held()) {
    car->SetGas(0);
    car->SetSteer(0);
    car->SetBrake(1);
    return;
  }
  nextPoint %= static_cast<int>(points.size());
  Vec3 target = points[nextPoint]->position();
  Vec3 local = transform()->InverseTransformPoint(target);
  if (glm::length(Vec2(local.x, local.z)) < reachedDistance) {
    nextPoint = (nextPoint + 1) % static_cast<int>(points.size());
    local = transform()->InverseTransformPoint(points[nextPoint]->position());
  }
  float angle = glm::degrees(std::atan2(local.x, local.z));
  float bend = std::min(std::abs(angle) / sharpBend, 1.0f);
  float wanted = cruiseSpeed + (cornerSpeed - cruiseSpeed) * bend;
  float speed = car->forwardSpeed();
  car->SetSteer(std::clamp(angle / fullLock, -1.0f, 1.0f));
  // The car was parked (handbrake on) while nobody drove it during the intro.
  car->SetHandbrake(0);
  car->SetGas(speed < wanted ? 1.0f : 0.0f);
  car->SetBrake(speed > wanted + 15.0f ? 1.0f : 0.0f);
}

}  // namespace pl
