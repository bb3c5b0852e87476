#include "racing/CarRecovery.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/ChaseCamera.h"
#include "platform/vehicle/VehicleSettings.h"

namespace pl {
namespace {

// A car whose up axis leans further than this from the sky lies on its side or roof.
constexpr float kTippedUp = 0.35f;
// The car comes back this high above the road, so its wheels settle onto it.
constexpr float kLift = 0.6f;

}  // namespace

void CarRecovery::Bind(Registry& r) {
  r.Bind("Reset", &CarRecovery::Reset);
  r.Bind("Resets", &CarRecovery::Resets);
}

CarController* CarRecovery::Car() {
  if (!car) {
    if (ChaseCamera* chase = ChaseCamera::Find(engine())) car = chase->playerCar.get();
  }
  return car.get();
}

void CarRecovery::Reset() {
  CarController* c = Car();
  if (!c) return;
  Transform* t = c->transform();
  const VehicleSettings& settings = VehicleSettings::Of(engine());
  Vec3 at = home;
  float heading = homeHeading;
  if (!road.empty()) {
    RoadLine::Place place = road.At(road.Nearest(t->position()).along - settings.recoveryBackOff);
    at = place.point;
    heading = glm::degrees(std::atan2(place.direction.x, place.direction.z));
  }
  t->SetPosition(at + Vec3(0, kLift, 0));
  t->SetRotation(EulerToQuat({0.0f, heading, 0.0f}));
  if (Rigidbody* body = c->body()) {
    body->SetVelocity(Vec3(0.0f));
    body->SetAngularVelocity(Vec3(0.0f));
  }
  tippedSeconds = 0.0f;
  ++resets;
  if (ChaseCamera* chase = ChaseCamera::Find(engine()); chase && chase->playerCar.get() == c) chase->SetPlayerCar(c);
  Log::Info("The car is back on the road");
}

void CarRecovery::FixedUpdate() {
  CarController* c = Car();
  if (!c) return;
  const VehicleSettings& settings = VehicleSettings::Of(engine());
  if (!lowest_known_) {
    lowest_road_ = home.y;
    for (float metres = 0.0f; !road.empty() && metres <= road.length(); metres += 5.0f)
      lowest_road_ = std::min(lowest_road_, road.At(metres).point.y);
    lowest_known_ = true;
  }
  Transform* t = c->transform();
  Vec3 at = t->position();
  bool outside = at.x < areaMin.x || at.z < areaMin.y || at.x > areaMax.x || at.z > areaMax.y;
  bool fallen = at.y < lowest_road_ - settings.recoveryFallDepth || !std::isfinite(at.y);
  tippedSeconds = t->up().y < kTippedUp ? tippedSeconds + engine().time().fixedDeltaTime : 0.0f;
  if (outside || fallen || tippedSeconds >= settings.recoverySeconds) Reset();
}

}  // namespace pl
