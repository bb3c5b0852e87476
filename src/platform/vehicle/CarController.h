#pragma once

#include <array>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/vehicle/BehaviorPreset.h"
#include "platform/vehicle/IndicatorState.h"
#include "platform/vehicle/VehicleSetup.h"

namespace pl {

class DrivingControls;
class GameObject;
class Rigidbody;
class Transform;
class WheelCollider;

// One car controller for every driver. Each physics step it takes its control inputs from the
// player (keyboard and on-screen controls) when `canControl` is on, leaves them as set from
// outside when `externalController` is on (the computer driver, the online copy), and parks the
// car otherwise; `held` parks it at the wheels without touching the inputs. Then it turns the
// inputs into wheel torques and steering through its gearbox.
class CarController : public Behaviour {
  PL_BEHAVIOUR(CarController)
 public:
  static void Bind(Registry& r);

  // Driving values; the garage's tuning stages raise some of them when the car starts.
  VehicleSetup setup;

  bool canControl = false;  // the local player drives this car
  bool externalController = false;  // inputs come from outside; wins over canControl
  bool held = false;  // parked with the brake on whoever drives, e.g. until a race starts

  // Control inputs: gas, brake, handbrake, boost, clutch and fuel 0 to 1, steer -1 (left) to 1.
  float gasInput = 0, brakeInput = 0, steerInput = 0, handbrakeInput = 0, boostInput = 0;
  float clutchInput = 0, idleInput = 0, fuelInput = 1;
  int currentGear = 0;  // index of the forward gear, 0 = first
  int direction = 1;  // 1 forward, -1 reverse
  bool changingGear = false;
  bool semiAutomaticGear = false;  // gears change only by ShiftUp/ShiftDown
  bool engineRunning = true;
  bool lowBeamHeadLightsOn = false, highBeamHeadLightsOn = false;
  IndicatorState indicatorsOn = IndicatorState::Off;

  // Wheels front left, front right, rear left, rear right, and the objects that show them.
  std::array<Ref<WheelCollider>, 4> wheels;
  std::array<Ref<Transform>, 4> wheelModels;

  // Read-outs of the last physics step.
  float speed() const { return speed_; }  // km/h, the body's velocity length
  float forwardSpeed() const { return forward_speed_; }  // km/h, negative backwards
  float engineRPM() const { return engine_rpm_; }
  bool nitroActive() const { return boosting_; }
  Rigidbody* body() const;

  // Finds the wheels by the builder's names when they are not set.
  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void LateUpdate() override;

  void ShiftUp();
  void ShiftDown();
  // Bound setters for the automation and the other drivers.
  void SetCanControl(bool on) { canControl = on; }
  void SetExternalController(bool on) { externalController = on; }
  void SetGas(float v) { gasInput = v; }
  void SetBrake(float v) { brakeInput = v; }
  void SetSteer(float v) { steerInput = v; }
  void SetHandbrake(float v) { handbrakeInput = v; }
  void SetBoost(float v) { boostInput = v; }
  float GetSpeed() { return speed_; }
  int GetGear() { return currentGear; }

 private:
  void ReadInputs(float dt);
  void Gearbox(float dt, float drivenWheelRPM);
  void ApplyWheels(float dt, WheelCollider* const* live);
  void SteerHelper(float dt, Rigidbody* rb, WheelCollider* const* live);

  BehaviorPreset preset_;
  float speed_ = 0, forward_speed_ = 0, engine_rpm_ = 0;
  float shift_timer_ = 0;
  int pending_gear_ = 0;
  bool boosting_ = false;
  Ref<DrivingControls> controls_;
  Ref<Rigidbody> body_;
};

}  // namespace pl
