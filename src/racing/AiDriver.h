#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"

namespace pl {

class Rigidbody;
class Transform;
class WaypointsContainer;
class WheelCollider;

// The computer driver of a circuit opponent: on the car's body (its own rigid body and four
// wheel colliders), it steers toward the current waypoint of a closed ring, drives all four
// wheels up to a top speed, brakes before sharp bends and for a car ahead in its path, and
// drives only while awake.
class AiDriver : public Behaviour {
  PL_BEHAVIOUR(AiDriver)
 public:
  static void Bind(Registry& r);

  std::vector<Ref<Transform>> wayPoints;  // filled from aiPoints at scene start
  Ref<WaypointsContainer> aiPoints;
  Ref<WheelCollider> FR, FL, RR, RL;
  float maxSteer = 45.0f;  // degrees, for a target straight to the side
  float maxMotorTorque = 1500.0f;  // N m per wheel at 20 km/h and above
  float lowSpeedTorqueBooster = 4000.0f;  // N m per wheel below 20 km/h
  float maxBrake = 1400.0f;  // N m per wheel while braking
  float currentSpeed = 0.0f;  // km/h at the front left wheel's rim
  float maxSpeed = 100.0f;  // km/h; no drive torque at or above
  float nextPointMiss = 12.0f;  // metres at which a waypoint counts as reached
  Vec3 centerOfMass{0.0f};  // body space, metres
  // Another car counts as ahead in the path when its centre is up to lookAhead metres in front
  // and within laneHalfWidth metres to either side. The driver keeps followGap metres (centre to
  // centre) and brakes once it would close the rest of the gap within headway seconds.
  float lookAhead = 35.0f;
  float laneHalfWidth = 2.2f;
  float followGap = 7.0f;
  float headway = 1.5f;

  float futureSteer = 0.0f;  // degrees the bend after the current waypoint needs
  int currentWayPoint = 0;
  bool isBraking = false;
  int wp1 = 0;
  bool isAwake = false;

  void SetAwake(bool awake) { isAwake = awake; }

  void Start() override;
  void Update() override;

 private:
  enum class Traffic { Clear, Coast, Brake };
  // What the nearest car ahead in the path asks for.
  Traffic CarAhead();
  void ApplyBrakes(float torque);
  void CheckInFront();
  void Steering();
  void Torque();
  void Braking();
  void CheckWayPoint();
  void MeasureSpeed();
  // The waypoint at `index`, or null when it is gone.
  Transform* Point(int index) const;

  // The other cars' bodies, searched again when the scene's objects change.
  std::vector<Ref<Rigidbody>> others_;
  uint64_t searched_version_ = ~uint64_t{0};
};

}  // namespace pl
