#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "VehicleFixture.h"
#include "platform/engine/Input.h"

namespace pl::testing {
namespace {

using Driving = VehicleFixture;

TEST_F(Driving, FullThrottleReachesAndHoldsTheMaximumSpeedThenTheBrakeStopsTheCar) {
  Ground();
  CarController* car = SettledCar();
  car->gasInput = 1.0f;
  // StepsUntil returns the limit itself when the speed is not reached, so any smaller number means
  // success. 3000 steps give the car 60 s.
  int steps = StepsUntil(3000, [&] { return car->speed() >= setup.maxSpeed - 1.0f; });
  ASSERT_LT(steps, 3000) << "top speed " << car->speed();
  EXPECT_GT(car->currentGear, 2);  // the gearbox went up on the way
  // The starting values are beyond any real speed, so the first sample replaces both. The loop
  // then watches five seconds for dips and overshoot.
  float low = 1e9f, high = 0.0f;
  for (int i = 0; i < 250; ++i) {
    Steps(1);
    low = std::min(low, car->speed());
    high = std::max(high, car->speed());
  }
  EXPECT_GT(low, setup.maxSpeed - 3.0f);
  EXPECT_LT(high, setup.maxSpeed + 1.0f);
  EXPECT_GT(car->transform()->position().z, 100.0f);
  EXPECT_NEAR(car->transform()->position().x, 0.0f, 1.0f);

  car->gasInput = 0.0f;
  car->brakeInput = 1.0f;
  steps = StepsUntil(1000, [&] { return car->forwardSpeed() < 0.5f; });
  EXPECT_LT(steps, 400);  // 180 km/h to rest in under 8 s
  // The brake is let go as soon as the car rests, because a brake held from rest selects reverse
  // and would drive it backwards.
  car->brakeInput = 0.0f;
  Steps(50);
  EXPECT_LT(car->speed(), 1.0f);
}

TEST_F(Driving, SteeringRightTurnsTheCarRight) {
  Ground();
  CarController* car = SettledCar();
  car->gasInput = 0.5f;
  Steps(100);
  car->steerInput = 1.0f;
  Steps(100);
  EXPECT_GT(car->transform()->position().x, 2.0f);
  float yaw = car->transform()->eulerAngles().y;
  EXPECT_GT(yaw, 20.0f);
  EXPECT_LT(yaw, 180.0f);
  EXPECT_GT(car->wheels[0]->steerAngle, 0.0f);
  // Only the front wheels steer with this setup, so the angle of wheel 2 must be exactly zero and
  // not just small.
  EXPECT_EQ(car->wheels[2]->steerAngle, 0.0f);
}

TEST_F(Driving, BrakeFromRestReversesWithBackwardWheelsAndGasDrivesOnAgain) {
  Ground();
  CarController* car = SettledCar();
  car->brakeInput = 1.0f;
  Steps(150);
  EXPECT_EQ(car->direction, -1);
  EXPECT_LT(car->forwardSpeed(), -5.0f);
  // The limit is a positive number while backward speed is negative, hence the sign change; the
  // extra 1 leaves room for a small overshoot.
  EXPECT_GT(car->forwardSpeed(), -setup.maxReverseSpeed - 1.0f);
  EXPECT_LT(car->wheels[2]->rpm(), -10.0f);
  EXPECT_LT(car->transform()->position().z, -1.0f);
  car->brakeInput = 0.0f;
  car->gasInput = 1.0f;  // brakes first, then drives forward
  Steps(250);
  EXPECT_EQ(car->direction, 1);
  EXPECT_GT(car->forwardSpeed(), 5.0f);
  EXPECT_GT(car->wheels[2]->rpm(), 10.0f);
}

TEST_F(Driving, PlayerInputDrivesOnlyWhileTheControllerTakesNoOutsideInput) {
  Ground();
  CarController* car = SettledCar();
  car->externalController = false;
  car->canControl = true;
  engine.input().KeyDown("up");
  Steps(100);
  EXPECT_FLOAT_EQ(car->gasInput, 1.0f);
  EXPECT_GT(car->forwardSpeed(), 10.0f);

  // Switched to outside input, the held key no longer counts: the set values drive.
  car->externalController = true;
  // These values contradict the key that is still held down. If the controller kept reading the
  // keyboard, the next step would set the gas back to 1.
  car->gasInput = 0.0f;
  car->brakeInput = 1.0f;
  car->steerInput = -0.5f;
  Steps(1);
  EXPECT_FLOAT_EQ(car->gasInput, 0.0f);
  EXPECT_FLOAT_EQ(car->steerInput, -0.5f);
  EXPECT_LT(car->wheels[0]->steerAngle, 0.0f);
  EXPECT_GT(car->wheels[0]->brakeTorque, 0.0f);

  // Nobody driving: the car is parked.
  car->externalController = false;
  car->canControl = false;
  Steps(1);
  // The key is still down here too, yet without a driver the gas drops to zero and the handbrake
  // goes fully on.
  EXPECT_FLOAT_EQ(car->gasInput, 0.0f);
  EXPECT_FLOAT_EQ(car->handbrakeInput, 1.0f);
}

TEST_F(Driving, AHoldParksEveryDriverAndLeavesTheirInputsForTheStart) {
  Ground();
  CarController* scripted = SettledCar("Scripted", Vec3(-5, 0, 0));
  CarController* player = SettledCar("Player", Vec3(5, 0, 0));
  player->externalController = false;
  player->canControl = true;
  scripted->gasInput = 1.0f;
  scripted->boostInput = 1.0f;
  engine.input().KeyDown("up");
  for (CarController* car : {scripted, player}) car->held = true;
  Steps(100);
  for (CarController* car : {scripted, player}) {
    SCOPED_TRACE(car->gameObject()->name);
    EXPECT_LT(std::fabs(car->forwardSpeed()), 1.0f) << "held through the count";
    EXPECT_FLOAT_EQ(car->gasInput, 1.0f) << "the hold leaves the driver's pedal alone";
    EXPECT_FLOAT_EQ(car->handbrakeInput, 0.0f);
    car->held = false;
  }
  Steps(100);
  for (CarController* car : {scripted, player}) {
    SCOPED_TRACE(car->gameObject()->name);
    EXPECT_GT(car->forwardSpeed(), 10.0f) << "drives off on GO without any further input";
  }
}

TEST_F(Driving, BoostSpendsNitroOnlyWhenNitroIsOn) {
  Ground();
  // The setup is changed before each car is built. Both cars stay in the same world, so they start
  // 20 units apart.
  for (bool on : {false, true}) {
    SCOPED_TRACE(on);
    setup.useNitro = on;
    setup.nitroAmount = 50.0f;
    CarController* car = SettledCar(on ? "Nitro" : "Plain", Vec3(on ? 10.0f : -10.0f, 0, 0));
    car->gasInput = 1.0f;
    car->boostInput = 1.0f;
    Steps(50);
    EXPECT_EQ(car->nitroActive(), on);
    // 50 steps are one second, so the boosted car should have used one second's worth of its
    // consumption rate, while the plain car keeps all 50. The amount is read from the car's own
    // setup, not the fixture's.
    EXPECT_NEAR(car->setup.nitroAmount, on ? 50.0f - setup.nitroConsumption * 1.0f : 50.0f, 1.0f);
  }
}

TEST_F(Driving, PresetsChangeTheHandlingOfCarsStartedAfterTheChange) {
  Ground();
  VehicleSettings& settings = VehicleSettings::Of(engine);
  EXPECT_FALSE(settings.SetBehavior(6));
  EXPECT_FALSE(settings.SetBehavior(-1));
  ASSERT_TRUE(settings.SetBehavior(3));
  CarController* drift = SettledCar("Drift", {-10, 0, 0});
  const BehaviorPreset& p = settings.presets[3];
  EXPECT_FLOAT_EQ(drift->wheels[0]->frictionSlip, setup.frictionSlip * p.gripMultiplier);
  // Rear wheels take the rear multiplier on top of the general one; wheel 0 above takes only the
  // general one.
  EXPECT_FLOAT_EQ(drift->wheels[3]->frictionSlip, setup.frictionSlip * p.gripMultiplier * p.rearGripMultiplier);
  settings.SetBehavior(0);
  CarController* balanced = SettledCar("Balanced", {10, 0, 0});
  EXPECT_FLOAT_EQ(balanced->wheels[3]->frictionSlip, setup.frictionSlip);
  // The first car keeps the friction it started with, although the active preset has changed
  // since.
  EXPECT_FLOAT_EQ(drift->wheels[3]->frictionSlip, setup.frictionSlip * p.gripMultiplier * p.rearGripMultiplier);
}

TEST_F(Driving, WheelModelsFollowTheirWheels) {
  Ground();
  CarController* car = SettledCar();
  car->gasInput = 1.0f;
  car->steerInput = 1.0f;
  Steps(30);
  Vec3 pos;
  Quat rot;
  car->wheels[1]->GetWorldPose(pos, rot);
  EXPECT_LT(glm::distance(car->wheelModels[1]->position(), pos), 1e-4f);
  // A quaternion and its negative describe the same rotation, so the absolute value of the dot
  // product is compared with 1.
  EXPECT_GT(std::abs(glm::dot(car->wheelModels[1]->rotation(), rot)), 0.9999f);
}

TEST_F(Driving, BoundOperationsDriveTheCarAndReadItsSpeed) {
  Ground();
  // Built directly and not with SettledCar, so that outside control is switched on by the
  // operation under test.
  CarController* car = VehicleBuilder::Build(engine, "Car", setup, {0, 0.3f, 0});
  GameObject* go = car->gameObject();
  ASSERT_TRUE(engine.CallOperation(go, "SetExternalController", "true"));
  ASSERT_TRUE(engine.CallOperation(go, "SetGas", "1"));
  StepSeconds(5.0f);
  OpValue speed;
  ASSERT_TRUE(engine.CallOperation(go, "GetSpeed", std::nullopt, &speed));
  EXPECT_GT(std::get<float>(speed), 50.0f);
  // An argument that does not read as a number makes the call fail.
  EXPECT_FALSE(engine.CallOperation(go, "SetGas", "full"));
}

uint64_t DriveAndHash(Engine& engine, const VehicleSetup& setup) {
  PhysicsWorld::Install(engine);
  engine.CreateObject("Ground")->AddComponent<PlaneCollider>();
  CarController* car = VehicleBuilder::Build(engine, "Car", setup, {0, 0.3f, 0});
  car->externalController = true;
  for (int i = 0; i < 400; ++i) {
    car->gasInput = i < 300 ? 1.0f : 0.0f;
    car->brakeInput = i >= 300 ? 0.6f : 0.0f;
    car->steerInput = i > 100 && i < 200 ? 0.7f : -0.2f;
    engine.Frame(0.02f);
  }
  uint64_t h = 1469598103934665603ull;
  Vec3 p = car->transform()->position();
  Quat q = car->transform()->rotation();
  Vec3 v = car->body()->velocity();
  for (float f : {p.x, p.y, p.z, q.w, q.x, q.y, q.z, v.x, v.y, v.z, car->engineRPM(), car->wheels[2]->rpm()}) {
    uint32_t bits;
    // The raw bits are hashed, so even a difference in the last binary digit of one float counts,
    // with no tolerance.
    std::memcpy(&bits, &f, 4);
    h = (h ^ bits) * 1099511628211ull;
  }
  return h;
}

TEST_F(Driving, SameInputsDriveTheSameWay) {
  uint64_t a, b;
  {
    Engine e;
    a = DriveAndHash(e, setup);
  }
  {
    Engine e;
    b = DriveAndHash(e, setup);
  }
  // The two runs are compared with each other and not with a stored number, so tuning the physics
  // does not break this test. Each engine is gone before the next is made, so state left over
  // between them would show up.
  EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace pl::testing
