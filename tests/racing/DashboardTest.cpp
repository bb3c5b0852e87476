#include <gtest/gtest.h>

#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Text.h"
#include "racing/CarDashboard.h"
#include "support/SceneFixture.h"

namespace pl::testing {
namespace {

// A showcase car with its two light effects; the optional pieces are added per test.
class Dashboard : public SceneFixture {
 protected:
  Dashboard() {
    car = engine.CreateObject("ShowcaseCar");
    front = engine.CreateObject("FrontLights", car->transform());
    brake = engine.CreateObject("BrakeLights", car->transform());
    dash = car->AddComponent<CarDashboard>();
    dash->frontLightEffects = front;
    dash->brakeEffects = brake;
  }

  Transform* Part(const std::string& name, Vec3 eulers) {
    Transform* t = engine.CreateObject(name, car->transform())->transform();
    t->SetLocalEulerAngles(eulers);
    return t;
  }

  // Runs frames of 1/60 s until `seconds` of game time have passed since the first frame.
  void RunTo(float seconds) {
    while (engine.time().time() < seconds - 1e-6) Step();
  }

  GameObject* car = nullptr;
  GameObject* front = nullptr;
  GameObject* brake = nullptr;
  CarDashboard* dash = nullptr;
};

TEST_F(Dashboard, BothLightsBlinkTogetherInTwoSecondPhasesAndTheSweepRisesAndFalls) {
  struct Case {
    float at;
    bool on;
    float sweep;
  };
  for (Case c : {Case{1.0f, true, 1.0f}, Case{1.9f, true, 1.9f}, Case{2.5f, false, 1.5f}, Case{3.9f, false, 0.1f},
                 Case{4.5f, true, 0.5f}, Case{6.5f, false, 1.5f}}) {
    RunTo(c.at);
    EXPECT_EQ(front->activeSelf(), c.on) << "at " << c.at;
    EXPECT_EQ(brake->activeSelf(), c.on) << "at " << c.at;
    EXPECT_NEAR(dash->rotateNeedles, c.sweep, 0.04f) << "at " << c.at;
  }
}

TEST_F(Dashboard, NeedlesStartAtTheirSceneAnglesThenFollowTheSweepOverTheirRange) {
  Transform* speed = Part("SpeedNeedle", {10, 20, 50});
  Transform* rpm = Part("RpmNeedle", {0, 0, 100});
  dash->speedNeedle = speed;
  dash->speedNeedleRange = {30, 210};
  dash->rpmNeedle = rpm;
  dash->rpmNeedleRange = {100, 340};
  Step();
  EXPECT_LT(glm::distance(dash->speedNeedleRest, Vec3(10, 20, 50)), 1e-3f);
  float s = dash->rotateNeedles;
  float k = engine.time().deltaTime();
  EXPECT_NEAR(speed->localEulerAngles().z, 50 + (30 + s * 180 - 50) * k, 1e-3f);  // only a little toward 30
  EXPECT_NEAR(speed->localEulerAngles().x, 10, 1e-3f);
  EXPECT_NEAR(speed->localEulerAngles().y, 20, 1e-3f);

  dash->needleSmoothing = 60;  // follows within a frame
  RunTo(1.5f);
  EXPECT_NEAR(speed->localEulerAngles().z, 210, 0.1f);  // the sweep is past 1: top of the range
  EXPECT_NEAR(rpm->localEulerAngles().z, 340, 0.1f);
  RunTo(2.5f);  // off phase, sweep back to about 1.5
  EXPECT_NEAR(speed->localEulerAngles().z, 210, 0.1f);
  RunTo(3.5f);  // sweep about 0.5
  EXPECT_NEAR(speed->localEulerAngles().z, 30 + dash->rotateNeedles * 180, 0.5f);
  EXPECT_NEAR(speed->localEulerAngles().x, 10, 1e-3f);
}

TEST_F(Dashboard, TheSteeringWheelAndFrontWheelsTurnWithTheSweep) {
  Transform* steering = Part("SteeringWheel", {20, 0, 0});
  Transform* fl = Part("FL", {0, 0, 0});
  Transform* fr = Part("FR", {0, 0, 0});
  dash->steeringWheel = steering;
  dash->frontLeftWheel = fl;
  dash->frontRightWheel = fr;
  RunTo(1.9f);
  Vec3 wheel = steering->localEulerAngles();
  EXPECT_NEAR(wheel.x, 20, 0.01f);
  EXPECT_GT(wheel.z, 10.0f);  // towards sweep x 15, about 28
  EXPECT_LT(wheel.z, 28.5f);
  float front = fl->localEulerAngles().y - 360;  // a turn to the left reads back below 360
  EXPECT_LT(front, -10.0f);
  EXPECT_GT(front, -28.5f);
  EXPECT_NEAR(glm::dot(fl->localRotation, fr->localRotation), 1.0f, 1e-5f);
  RunTo(4.0f);  // the sweep is back at about 0; the wheel follows a little behind
  EXPECT_LT(steering->localEulerAngles().z, 8.0f);
}

TEST_F(Dashboard, ASteeringWheelWithoutFrontWheelsTurnsAlone) {
  Transform* steering = Part("SteeringWheel", {0, 0, 0});
  dash->steeringWheel = steering;
  RunTo(1.0f);
  EXPECT_GT(steering->localEulerAngles().z, 5.0f);
}

TEST_F(Dashboard, ReadoutsShowTheSweepAsSpeedAndRpm) {
  auto* speedText = engine.CreateObject("Speed")->AddComponent<Text>();
  auto* rpmText = engine.CreateObject("Rpm")->AddComponent<Text>();
  auto* bar = engine.CreateObject("RpmBar")->AddComponent<Slider>();
  bar->maxValue = 2000;
  dash->speedText = speedText;
  dash->rpmText = rpmText;
  dash->rpmSlider = bar;
  RunTo(2.0f);
  int speed = std::stoi(speedText->text);
  EXPECT_GE(speed, 190);
  EXPECT_LE(speed, 200);
  EXPECT_EQ(speedText->text, std::to_string(static_cast<int>(dash->rotateNeedles * 100)));
  EXPECT_EQ(rpmText->text, std::to_string(static_cast<int>(dash->rotateNeedles * 1000)));
  EXPECT_FLOAT_EQ(bar->value(), dash->rotateNeedles * 1000);
}

TEST_F(Dashboard, PausedGameTimeFreezesLightsAndSweep) {
  RunTo(1.0f);
  float sweep = dash->rotateNeedles;
  engine.time().timeScale = 0;
  Step(300);  // five seconds of frames
  EXPECT_FLOAT_EQ(dash->rotateNeedles, sweep);
  EXPECT_TRUE(front->activeSelf());
  engine.time().timeScale = 1;
  RunTo(2.1f);
  EXPECT_FALSE(front->activeSelf());  // the blink wait counts game time only
}

}  // namespace
}  // namespace pl::testing
