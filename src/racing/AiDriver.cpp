#include "racing/AiDriver.h"

#include <cmath>
#include <numbers>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/WaypointsContainer.h"

namespace pl {
namespace {

// Steering for a target at local offset v: its sideways share times the full angle; none for
// a target at the origin itself.
float SteerToward(Vec3 v, float fullAngle) {
  // A target at (3, 0, 4) has length 5 and a sideways share of 0.6, so a full angle of 45 gives 27
  // degrees.
  float length = glm::length(v);
  return length > 1e-6f ? v.x / length * fullAngle : 0.0f;
}

}  // namespace

void AiDriver::Bind(Registry& r) { r.Bind("SetAwake", &AiDriver::SetAwake); }

void AiDriver::Start() {
  if (Rigidbody* body = GetComponent<Rigidbody>()) body->SetCenterOfMass(centerOfMass);
  wayPoints.clear();
  if (WaypointsContainer* points = aiPoints.get())
    for (Transform* t : points->GetWaypoints()) wayPoints.emplace_back(t);
  if (wayPoints.empty()) Log::Error("AIControllerByVYN has no waypoints; give it a waypoint container with some");
}

Transform* AiDriver::Point(int index) const {
  if (index < 0 || index >= static_cast<int>(wayPoints.size())) return nullptr;
  return wayPoints[index].get();
}

void AiDriver::Update() {
  if (!isAwake || wayPoints.empty()) return;
  CheckInFront();
  Steering();
  Traffic traffic = CarAhead();
  if (isBraking) {
    Braking();
  } else if (traffic == Traffic::Brake) {
    MeasureSpeed();
    ApplyBrakes(maxBrake);
  } else if (traffic == Traffic::Coast) {
    MeasureSpeed();
    ApplyBrakes(0.0f);
  } else {
    Torque();
  }
  CheckWayPoint();
}

AiDriver::Traffic AiDriver::CarAhead() {
  Engine& e = engine();
  if (searched_version_ != e.hierarchyVersion()) {
    searched_version_ = e.hierarchyVersion();
    others_.clear();
    for (CarController* car : e.FindObjectsOfType<CarController>())
      if (Rigidbody* body = car->body()) others_.emplace_back(body);
    for (AiDriver* driver : e.FindObjectsOfType<AiDriver>())
      if (Rigidbody* body = driver->GetComponent<Rigidbody>(); body && driver != this) others_.emplace_back(body);
  }
  Rigidbody* own = GetComponent<Rigidbody>();
  if (!own) return Traffic::Clear;
  Transform* self = transform();
  Vec3 forward = self->forward();
  float ownSpeed = glm::dot(own->velocity(), forward);  // m/s
  Traffic worst = Traffic::Clear;
  for (const Ref<Rigidbody>& other : others_) {
    Rigidbody* body = other.get();
    if (!body || body == own || !body->gameObject()->activeInHierarchy()) continue;
    Vec3 local = self->InverseTransformPoint(body->transform()->position());
    if (local.z <= 0.0f || local.z > lookAhead || std::abs(local.x) > laneHalfWidth) continue;
    float closing = ownSpeed - glm::dot(body->velocity(), forward);  // m/s, positive when catching up
    float spare = local.z - followGap;
    if (closing > 0.0f && (spare <= 0.0f || spare < closing * headway)) return Traffic::Brake;
    if (spare <= 0.0f) worst = Traffic::Coast;
  }
  return worst;
}

void AiDriver::ApplyBrakes(float torque) {
  for (const Ref<WheelCollider>* w : {&FR, &FL, &RR, &RL})
    if (WheelCollider* wheel = w->get()) {
      wheel->motorTorque = 0.0f;
      wheel->brakeTorque = torque;
    }
}

// Circumference times rpm is metres per minute, and 60 / 1000 turns that into km/h: a 0.35 m wheel
// at 600 rpm gives about 79. Without the front left wheel the last value stays.
void AiDriver::MeasureSpeed() {
  if (WheelCollider* w = FL.get())
    currentSpeed = 2.0f * std::numbers::pi_v<float> * w->radius * w->rpm() * 60.0f / 1000.0f;
}

void AiDriver::CheckInFront() {
  // The ring closes here: with five waypoints, index 4 is followed by 0.
  int last = static_cast<int>(wayPoints.size()) - 1;
  wp1 = currentWayPoint >= last ? 0 : currentWayPoint + 1;
  Transform* here = Point(currentWayPoint);
  Transform* next = Point(wp1);
  if (!here || !next) return;
  // The next waypoint is measured in the current waypoint's own axes, so that waypoint's rotation,
  // not the car's heading, decides how sharp the bend looks.
  Vec3 v = here->InverseTransformPoint(next->position());
  futureSteer = SteerToward(v, maxSteer);
  // With maxSteer at 45, passing 40 takes a sideways share above 0.89, a bend of about 63 degrees.
  // The speed is the one measured in an earlier frame, as MeasureSpeed runs later in Update.
  if (std::abs(futureSteer) > 40.0f && currentSpeed > 80.0f) isBraking = true;
}

void AiDriver::Steering() {
  Transform* target = Point(currentWayPoint);
  if (!target) return;
  float steer = SteerToward(transform()->InverseTransformPoint(target->position()), maxSteer);
  if (WheelCollider* w = FR.get()) w->steerAngle = steer;
  if (WheelCollider* w = FL.get()) w->steerAngle = steer;
}

void AiDriver::Torque() {
  MeasureSpeed();
  float torque = 0.0f;
  if (currentSpeed < maxSpeed) torque = currentSpeed < 20.0f ? lowSpeedTorqueBooster : maxMotorTorque;
  for (const Ref<WheelCollider>* w : {&FR, &FL, &RR, &RL})
    if (WheelCollider* wheel = w->get()) wheel->motorTorque = torque;
  // Releases what Braking left on the wheels; otherwise the motor would work against the brakes.
  for (const Ref<WheelCollider>* w : {&FR, &FL, &RR, &RL})
    if (WheelCollider* wheel = w->get()) wheel->brakeTorque = 0.0f;
}

void AiDriver::Braking() {
  MeasureSpeed();
  for (const Ref<WheelCollider>* w : {&FR, &FL, &RR, &RL})
    if (WheelCollider* wheel = w->get()) wheel->brakeTorque = maxBrake;
  isBraking = currentSpeed > 80.0f;
}

void AiDriver::CheckWayPoint() {
  Transform* target = Point(currentWayPoint);
  if (!target) return;
  if (glm::distance(transform()->position(), target->position()) < nextPointMiss) {
    int last = static_cast<int>(wayPoints.size()) - 1;
    currentWayPoint = currentWayPoint >= last ? 0 : currentWayPoint + 1;
  }
}

}  // namespace pl
