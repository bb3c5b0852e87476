#include "platform/vehicle/DrivingControls.h"

#include <algorithm>

#include "platform/engine/Input.h"
#include "platform/engine/Engine.h"
#include "platform/store/SettingsStore.h"
#include "platform/vehicle/DrivingButton.h"
#include "platform/vehicle/SteeringWheelControl.h"
#include "platform/vehicle/VehicleSettings.h"

namespace pl {

void DrivingControls::Bind(Registry& r) {
  r.Bind("SetSteeringMode", &DrivingControls::SetSteeringMode);
  r.Bind("GetSteeringMode", &DrivingControls::GetSteeringMode);
}

int DrivingControls::GetSteeringMode() { return VehicleSettings::Of(engine()).steeringMode(); }

void DrivingControls::SetSteeringMode(int mode) {
  if (!VehicleSettings::Of(engine()).SetSteeringMode(mode)) return;
  if (SettingsStore* store = engine().Service<SettingsStore>()) store->SetInt(VehicleSettings::kSteeringModeKey, mode);
  Update();
}

void DrivingControls::Update() {
  // Only the controls of the chosen mode are on screen.
  int mode = GetSteeringMode();
  if (leftButton) leftButton->gameObject()->SetActive(mode == 0);
  if (rightButton) rightButton->gameObject()->SetActive(mode == 0);
  if (steeringWheel) steeringWheel->gameObject()->SetActive(mode == 2);
}

DriverInput DrivingControls::Read() const {
  // A button that is missing, disabled or not pressed counts as 0.
  auto held = [](const Ref<DrivingButton>& b) { return b && b->isActiveAndEnabled() && b->pressed() ? 1.0f : 0.0f; };
  DriverInput in;
  in.gas = held(gasButton);
  in.brake = held(brakeButton);
  in.handbrake = held(handbrakeButton);
  in.boost = held(boostButton);
  const VehicleSettings& s = VehicleSettings::Of(engine());
  if (s.useSteeringWheelForSteering) {
    if (steeringWheel && steeringWheel->isActiveAndEnabled()) in.steer = steeringWheel->steerInput();
  } else if (s.useAccelerometerForSteering) {
    in.steer = std::clamp(engine().input().acceleration().x * s.tiltSensitivity, -1.0f, 1.0f);
  } else {
    // Pressing both sides cancels out to 0.
    in.steer = held(rightButton) - held(leftButton);
  }
  return in;
}

}  // namespace pl
