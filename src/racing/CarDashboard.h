#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace pl {

class Slider;
class Text;
class Transform;

// A dashboard and lights showcase on a car model: front and brake lights blink together every
// 2 s; while the front lights are on the needles, readouts, rpm slider, steering wheel and
// front wheels sweep up, and while they are off they sweep back. Reads nothing from the car.
class CarDashboard : public Behaviour {
  PL_BEHAVIOUR(CarDashboard)
 public:
  static void Bind(Registry& r);

  bool blink = false;
  bool frontLightsOn = false;
  bool brakeEffectsOn = false;
  Ref<GameObject> brakeEffects;
  Ref<GameObject> frontLightEffects;
  Ref<GameObject> reverseEffect;  // not driven here

  Ref<Transform> speedNeedle;
  Vec2 speedNeedleRange{0.0f};  // degrees about local z: x at sweep 0, y at sweep 1
  Vec3 speedNeedleRest{0.0f};
  Ref<Transform> rpmNeedle;
  Vec2 rpmNeedleRange{0.0f};
  Vec3 rpmNeedleRest{0.0f};
  float needleSmoothing = 1.0f;  // per second

  // When set, both front wheels must be set too.
  Ref<Transform> steeringWheel;
  float rotateNeedles = 0.0f;  // the sweep value
  Ref<Transform> frontRightWheel;
  Ref<Transform> frontLeftWheel;
  Ref<Text> speedText;
  Ref<Text> rpmText;
  Ref<Slider> rpmSlider;
  CoroutineId blinkRoutine = 0;

  // Shows or hides the front lights by their phase and moves the sweep with the frame time.
  void TurnOnFrontLights();
  // Shows the brake lights exactly while their phase is on.
  void TurnOnBackLights();

  void Start() override;
  void Update() override;

 private:
  Coroutine WaitLights(float waitTime);
  void SweepNeedle(Transform* needle, Vec2 range, Vec3 eulers, float k);
};

}  // namespace pl
