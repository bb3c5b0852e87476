#include <gtest/gtest.h>

#include "VehicleFixture.h"
#include "platform/engine/Input.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/vehicle/DrivingButton.h"
#include "platform/vehicle/DrivingControls.h"
#include "platform/vehicle/SteeringWheelControl.h"

namespace pl::testing {
namespace {

// On-screen controls on a 1280 x 720 canvas that fills the 1280 x 720 screen.
class Controls : public VehicleFixture {
 protected:
  Controls() {
    GameObject* canvas = engine.CreateObject("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    GameObject* go = engine.CreateObject("Driving Controls", canvas->transform());
    go->AddComponent<RectTransform>()->Stretch();
    controls = go->AddComponent<DrivingControls>();
    controls->gasButton = Button("Gas", {1100, 100});
    controls->brakeButton = Button("Brake", {950, 100});
    controls->leftButton = Button("Left", {100, 100});
    controls->rightButton = Button("Right", {250, 100});
    GameObject* wheel = engine.CreateObject("Wheel", go->transform());
    wheel->AddComponent<RectTransform>()->Set({0, 0}, {200, 200}, {240, 240});
    controls->steeringWheel = wheel->AddComponent<SteeringWheelControl>();
  }

  // Makes the button a child of the controls object, so `controls` must be set before the first
  // call. Tests touch the same centre point to press it.
  DrivingButton* Button(const std::string& name, Vec2 centre) {
    GameObject* go = engine.CreateObject(name, controls->transform());
    go->AddComponent<RectTransform>()->Set({0, 0}, centre, {120, 120});
    return go->AddComponent<DrivingButton>();
  }

  DrivingControls* controls = nullptr;
};

TEST_F(Controls, SteeringModeFollowsTheSettingsFlags) {
  struct Case {
    int mode;
    bool tilt, wheel;
  };
  VehicleSettings& s = VehicleSettings::Of(engine);
  // Mode 1 sets only the tilt flag, mode 2 only the wheel flag, and mode 0 clears both. The order
  // also shows that each change removes the flag of the mode before.
  for (Case c : {Case{1, true, false}, Case{2, false, true}, Case{0, false, false}}) {
    controls->SetSteeringMode(c.mode);
    EXPECT_EQ(controls->GetSteeringMode(), c.mode);
    EXPECT_EQ(s.useAccelerometerForSteering, c.tilt);
    EXPECT_EQ(s.useSteeringWheelForSteering, c.wheel);
  }
  // A mode outside 0 to 2 reads back as 0.
  controls->SetSteeringMode(3);
  EXPECT_EQ(controls->GetSteeringMode(), 0);
  s.useAccelerometerForSteering = true;
  s.useSteeringWheelForSteering = true;
  EXPECT_EQ(controls->GetSteeringMode(), 2);  // the wheel wins when both are on
}

TEST_F(Controls, TouchPedalsAndButtonsDriveThePlayersCar) {
  Ground();
  CarController* car = SettledCar();
  car->externalController = false;
  car->canControl = true;
  Step(1);  // the car finds the controls when it starts
  engine.input().TouchDown(0, {1100, 100});
  engine.input().TouchDown(1, {250, 100});
  Step(30);
  EXPECT_FLOAT_EQ(car->gasInput, 1.0f);
  EXPECT_FLOAT_EQ(car->steerInput, 1.0f);
  EXPECT_GT(car->forwardSpeed(), 1.0f);
  engine.input().TouchUp(0, {1100, 100});
  engine.input().TouchUp(1, {250, 100});
  Step(30);  // the steering comes back to the middle at the keyboard rate
  EXPECT_FLOAT_EQ(car->gasInput, 0.0f);
  EXPECT_FLOAT_EQ(car->steerInput, 0.0f);
}

TEST_F(Controls, TiltAndWheelModesSteerFromTheirOwnSource) {
  VehicleSettings& s = VehicleSettings::Of(engine);
  controls->SetSteeringMode(1);
  engine.input().SetAcceleration({0.2f, -1, 0});
  Step(1);
  EXPECT_NEAR(controls->Read().steer, 0.2f * s.tiltSensitivity, 1e-5f);
  // An acceleration of 5 goes far past full lock, so the result is held at 1. No frame runs before
  // this read, so the value comes from the current acceleration.
  engine.input().SetAcceleration({5, -1, 0});
  EXPECT_FLOAT_EQ(controls->Read().steer, 1.0f);

  controls->SetSteeringMode(2);
  Step(1);
  // A quarter turn clockwise around the wheel's centre at (200, 200).
  engine.input().TouchDown(0, {200, 300});
  // A frame between touch and move lets the wheel take the starting angle from which the turn is
  // measured.
  Step(1);
  engine.input().TouchMove(0, {300, 200});
  Step(1);
  // The finger goes from straight above the centre to straight right of it, which is 90 degrees,
  // and the steer value is that angle as a share of the wheel's largest angle.
  EXPECT_NEAR(controls->Read().steer, 90.0f / s.steeringWheelMaxAngle, 1e-3f);
  engine.input().TouchUp(0, {300, 200});
  // Once let go, the wheel must be back at exactly zero within two frames.
  Step(2);
  EXPECT_FLOAT_EQ(controls->Read().steer, 0.0f);
}

}  // namespace
}  // namespace pl::testing
