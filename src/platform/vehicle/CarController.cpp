#include "platform/vehicle/CarController.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/vehicle/DrivingControls.h"
#include "platform/vehicle/PlayerInput.h"
#include "platform/vehicle/VehicleSettings.h"

namespace pl {
namespace {

const char* kWheelNames[4] = {"FL", "FR", "RL", "RR"};

bool Driven(DriveWheels drive, int wheel) {
  if (drive == DriveWheels::All) return true;
  return drive == DriveWheels::Front ? wheel < 2 : wheel >= 2;
}

}  // namespace

void CarController::Bind(Registry& r) {
  r.Bind("SetCanControl", &CarController::SetCanControl);
  r.Bind("SetExternalController", &CarController::SetExternalController);
  r.Bind("SetGas", &CarController::SetGas);
  r.Bind("SetBrake", &CarController::SetBrake);
  r.Bind("SetSteer", &CarController::SetSteer);
  r.Bind("SetHandbrake", &CarController::SetHandbrake);
  r.Bind("SetBoost", &CarController::SetBoost);
  r.Bind("GetSpeed", &CarController::GetSpeed);
  r.Bind("GetGear", &CarController::GetGear);
  r.Bind("ShiftUp", &CarController::ShiftUp);
  r.Bind("ShiftDown", &CarController::ShiftDown);
}

// The lookup lets callers get the body before Awake has filled body_; being const, it does not
// store what it finds.
Rigidbody* CarController::body() const {
  if (Rigidbody* rb = body_.get()) return rb;
  return GetComponent<Rigidbody>();
}

void CarController::Awake() {
  body_ = GetComponent<Rigidbody>();
  for (int i = 0; i < 4; ++i) {
    if (!wheels[i])
      if (Transform* t = transform()->Find(std::string("Wheel Colliders/") + kWheelNames[i]))
        wheels[i] = t->gameObject()->GetComponent<WheelCollider>();
    if (!wheelModels[i]) wheelModels[i] = transform()->Find(std::string("Wheel Models/") + kWheelNames[i]);
  }
}

void CarController::Start() {
  Engine& e = engine();
  preset_ = VehicleSettings::Of(e).preset();
  if (Rigidbody* rb = body()) rb->SetAngularDrag(setup.angularDrag * preset_.angularDragMultiplier);
  controls_ = e.FindObjectOfType<DrivingControls>();
  // Read-outs show an idling engine until the first physics step works out a real value.
  engine_rpm_ = setup.minEngineRPM;
}

void CarController::FixedUpdate() {
  Rigidbody* rb = body_.get();
  // Looks the body up again when the stored reference is empty. Without a body the whole step is
  // skipped and the read-outs keep their last values.
  if (!rb && (rb = GetComponent<Rigidbody>())) body_ = rb;
  if (!rb) return;
  float dt = engine().time().fixedDeltaTime;
  Vec3 v = rb->velocity();
  // Metres per second to km/h: 10 m/s reads 36. This one counts sliding and falling too, while
  // forward_speed_ is only the share along the nose and carries the sign.
  speed_ = glm::length(v) * 3.6f;
  forward_speed_ = glm::dot(v, transform()->forward()) * 3.6f;
  WheelCollider* live[4];
  for (int i = 0; i < 4; ++i) live[i] = wheels[i].get();
  ReadInputs(dt);
  ApplyWheels(dt, live);
  SteerHelper(dt, rb, live);
}

void CarController::ReadInputs(float dt) {
  // A hold leaves the inputs as the driver set them (it is applied at the wheels), so whatever a
  // script or the computer asked for during the count drives the car on "GO!".
  if (externalController) return;
  if (!canControl) {
    gasInput = brakeInput = steerInput = boostInput = 0.0f;
    handbrakeInput = 1.0f;  // a car nobody drives stays parked
    return;
  }
  DriverInput in = PlayerInput::Read(engine(), controls_.get(), steerInput, dt);
  gasInput = in.gas;
  brakeInput = in.brake;
  steerInput = in.steer;
  handbrakeInput = in.handbrake;
  boostInput = in.boost;
}

void CarController::ShiftUp() {
  // With five gears the top index is 4, so 4 + 1 >= 5 refuses the shift. A shift under way also
  // refuses a new one.
  if (changingGear || currentGear + 1 >= setup.gearCount) return;
  // This only starts the shift: Gearbox counts the delay down and swaps the gear, and ApplyWheels
  // gives no torque while changingGear is set.
  changingGear = true;
  pending_gear_ = currentGear + 1;
  shift_timer_ = setup.shiftDelay;
}

void CarController::ShiftDown() {
  if (changingGear || currentGear <= 0) return;
  changingGear = true;
  pending_gear_ = currentGear - 1;
  shift_timer_ = setup.shiftDelay;
}

// Finishes a running shift first, then handles reverse, and only then considers an automatic
// shift. ApplyWheels must call it exactly once a step, since it counts shift_timer_ down by dt.
void CarController::Gearbox(float dt, float drivenWheelRPM) {
  if (setup.gearCount <= 0) return;
  // currentGear is public and indexes gearRatios below, so it is brought into range first. The
  // check above keeps the upper bound from falling below zero.
  currentGear = std::clamp(currentGear, 0, setup.gearCount - 1);
  if (changingGear) {
    shift_timer_ -= dt;
    if (shift_timer_ > 0.0f) return;
    changingGear = false;
    currentGear = std::clamp(pending_gear_, 0, setup.gearCount - 1);
    // Leaving here lets the new gear drive for this step before another shift can be considered.
    return;
  }
  if (direction < 0) {
    // Reversing resets the gearbox, so the car pulls away in first when it goes forward again.
    currentGear = 0;
    return;
  }
  if (semiAutomaticGear) return;
  // A shift happens only if the neighbouring gear would not ask to shift straight back. With
  // limits 6000 and 3000, perGear 3100 and a ratio of 2.0, rpm is 6200; a next ratio of 1.2 gives
  // 3720 and shifts up, but 0.9 gives 2790 and stays.
  float perGear = std::fabs(drivenWheelRPM) * setup.finalDriveRatio;
  float rpm = perGear * setup.gearRatios[currentGear];
  if (rpm > setup.shiftUpRPM && currentGear + 1 < setup.gearCount &&
      perGear * setup.gearRatios[currentGear + 1] > setup.shiftDownRPM)
    ShiftUp();
  else if (rpm < setup.shiftDownRPM && currentGear > 0 && perGear * setup.gearRatios[currentGear - 1] < setup.shiftUpRPM)
    ShiftDown();
}

void CarController::ApplyWheels(float dt, WheelCollider* const* live) {
  // Held: parked on the handbrake with no gas, whatever the pedals say.
  float gas = held ? 0.0f : gasInput, brake = held ? 0.0f : brakeInput;
  float handbrake = held ? 1.0f : handbrakeInput;
  // Stopped, the brake pedal reverses and the gas pedal drives on again.
  if (direction > 0 && forward_speed_ < 1.0f && brake > 0.1f && gas < 0.1f) direction = -1;
  else if (direction < 0 && forward_speed_ > -1.0f && gas > 0.1f && brake < 0.1f) direction = 1;
  float throttle = std::clamp(direction > 0 ? gas : brake, 0.0f, 1.0f);
  float braking = std::clamp(direction > 0 ? brake : gas, 0.0f, 1.0f);

  float drivenRPM = 0.0f;
  int driven = 0;
  for (int i = 0; i < 4; ++i)
    if (WheelCollider* w = live[i]; w && Driven(setup.drive, i)) {
      drivenRPM += w->rpm();
      ++driven;
    }
  if (driven > 0) drivenRPM /= static_cast<float>(driven);
  Gearbox(dt, drivenRPM);

  float ratio = direction > 0 ? (setup.gearCount > 0 ? setup.gearRatios[currentGear] : 0.0f) : setup.reverseRatio;
  engine_rpm_ = std::clamp(std::fabs(drivenRPM) * ratio * setup.finalDriveRatio, setup.minEngineRPM,
                           std::max(setup.maxEngineRPM, setup.minEngineRPM));

  bool canDrive = engineRunning && fuelInput > 0.0f && clutchInput < 1.0f && !changingGear;
  boosting_ = setup.useNitro && setup.nitroAmount > 0.0f && !held && boostInput > 0.5f && throttle > 0.1f && direction > 0 && canDrive;
  if (boosting_) setup.nitroAmount = std::max(0.0f, setup.nitroAmount - setup.nitroConsumption * dt);
  float limit = direction > 0 ? setup.maxSpeed + (boosting_ ? setup.nitroSpeedBonus : 0.0f) : setup.maxReverseSpeed;
  float torque = 0.0f;
  if (canDrive && std::fabs(forward_speed_) < limit && engine_rpm_ < setup.maxEngineRPM) {
    torque = setup.engineTorque * throttle * ratio * setup.finalDriveRatio * std::min(fuelInput, 1.0f) *
             (1.0f - std::clamp(clutchInput, 0.0f, 1.0f)) * (boosting_ ? setup.nitroTorqueMultiplier : 1.0f);
    torque *= static_cast<float>(direction);
  }

  float speedShare = setup.maxSpeed > 0.0f ? std::clamp(std::fabs(forward_speed_) / setup.maxSpeed, 0.0f, 1.0f) : 0.0f;
  float steer = std::clamp(steerInput, -1.0f, 1.0f) * Lerp(setup.maxSteerAngle, setup.highSpeedSteerAngle, speedShare) *
                preset_.steerAngleMultiplier;
  for (int i = 0; i < 4; ++i) {
    WheelCollider* w = live[i];
    if (!w) continue;
    bool rear = i >= 2;
    w->motorTorque = Driven(setup.drive, i) && driven > 0 ? torque / static_cast<float>(driven) : 0.0f;
    w->brakeTorque = braking * setup.brakeTorque + (rear ? std::clamp(handbrake, 0.0f, 1.0f) * setup.handbrakeTorque : 0.0f);
    w->frictionSlip = setup.frictionSlip * preset_.gripMultiplier * (rear ? preset_.rearGripMultiplier : 1.0f);
    if (!rear) w->steerAngle = steer;
  }
}

// Turns the horizontal velocity towards the heading without changing its length or the vertical
// part, so it curbs sliding without adding speed.
void CarController::SteerHelper(float dt, Rigidbody* rb, WheelCollider* const* live) {
  float strength = setup.steerHelperLinearVelStrength * preset_.steerHelperMultiplier;
  if (strength <= 0.0f || setup.steerHelperRate <= 0.0f) return;
  bool grounded = false;
  for (int i = 0; i < 4; ++i) grounded = grounded || (live[i] && live[i]->isGrounded());
  if (!grounded) return;
  Vec3 v = rb->velocity();
  Vec3 flat(v.x, 0.0f, v.z);
  float len = glm::length(flat);
  if (len < 1.0f) return;
  Vec3 heading = transform()->forward();
  heading.y = 0.0f;
  if (glm::length(heading) < 1e-4f) return;
  // When the car rolls backwards the heading is flipped, so the velocity is drawn towards the tail
  // instead of being turned round.
  heading = glm::normalize(heading) * (glm::dot(flat, heading) >= 0.0f ? 1.0f : -1.0f);
  Vec3 dir = flat / len;
  // Signed angle from the velocity to the heading about the up axis, right-handed.
  float angle = std::atan2(glm::dot(glm::cross(dir, heading), Vec3(0, 1, 0)), glm::dot(dir, heading));
  // After the flip the angle is at most 90 degrees, so this leaves out only nearly sideways
  // slides, where the choice between nose and tail could flip from step to step.
  if (std::fabs(angle) > glm::radians(85.0f)) return;
  // The share is capped at 1 so the turn cannot overshoot the heading: strength 0.1 * rate 5 * dt
  // 0.02 is 0.01, which turns a 20 degree slide by 0.2 degrees.
  float turn = angle * std::clamp(strength * setup.steerHelperRate * dt, 0.0f, 1.0f);
  Vec3 turned = glm::angleAxis(turn, Vec3(0, 1, 0)) * flat;
  rb->SetVelocity(Vec3(turned.x, v.y, turned.z));
}

void CarController::LateUpdate() {
  // Nothing but a picture or a script reads the wheel models: each is placed when it is read.
  for (int i = 0; i < 4; ++i) {
    WheelCollider* w = wheels[i].get();
    Transform* model = wheelModels[i].get();
    if (!w || !model) continue;
    Vec3 pos;
    Quat rot;
    w->GetWorldPose(pos, rot);
    model->SetPositionAndRotationLater(pos, rot);
  }
}

}  // namespace pl
