#include "racing/CarDashboard.h"

#include <cmath>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Text.h"

namespace pl {
namespace {

// Cuts toward zero, so 57.9 reads 57. NaN and infinity are caught first because converting them to
// an integer is undefined.
std::string TruncatedText(float value) {
  if (!std::isfinite(value)) return "0";
  return std::to_string(static_cast<long long>(std::trunc(value)));
}

}  // namespace

void CarDashboard::Bind(Registry& r) {
  r.Bind("TurnOnFrontLights", &CarDashboard::TurnOnFrontLights);
  r.Bind("TurnOnBackLights", &CarDashboard::TurnOnBackLights);
}

void CarDashboard::Start() {
  blink = true;
  frontLightsOn = true;
  brakeEffectsOn = true;
  if (speedNeedle) speedNeedleRest = speedNeedle->localEulerAngles();
  if (rpmNeedle) rpmNeedleRest = rpmNeedle->localEulerAngles();
  blinkRoutine = StartCoroutine(WaitLights(2.0f));
}

Coroutine CarDashboard::WaitLights(float waitTime) {
  for (;;) {
    // The wait comes before the flip, so the lights stay on for the first two seconds after Start.
    co_await WaitForSeconds{waitTime};
    frontLightsOn = !frontLightsOn;
    brakeEffectsOn = !brakeEffectsOn;
  }
}

void CarDashboard::TurnOnFrontLights() {
  float dt = engine().time().deltaTime();
  if (frontLightsOn) {
    if (frontLightEffects) frontLightEffects->SetActive(true);
    // The sweep has no limit here: a two-second phase takes it from 0 to about 2. The needles
    // clamp it, while the readouts and the steering use it raw.
    rotateNeedles += dt;
  } else {
    if (frontLightEffects) frontLightEffects->SetActive(false);
    rotateNeedles -= dt;
  }
}

void CarDashboard::TurnOnBackLights() {
  if (brakeEffects) brakeEffects->SetActive(brakeEffectsOn);
}

void CarDashboard::SweepNeedle(Transform* needle, Vec2 range, Vec3 eulers, float k) {
  // With a range of (0, -180), sweep 0.5 aims at -90, and from sweep 1 on the needle rests at
  // -180.
  float s = Clamp01(rotateNeedles);
  Vec3 target{eulers.x, eulers.y, range.x + s * (range.y - range.x)};
  Vec3 current = needle->localEulerAngles();
  // A plain blend of the angles, as the dashboards were tuned with: no wrap-around.
  needle->SetLocalEulerAngles({Lerp(current.x, target.x, k), Lerp(current.y, target.y, k), Lerp(current.z, target.z, k)});
}

void CarDashboard::Update() {
  float dt = engine().time().deltaTime();
  if (blink) {
    TurnOnFrontLights();
    TurnOnBackLights();
  }
  float k = Clamp01(dt * needleSmoothing);
  if (speedNeedle) SweepNeedle(speedNeedle.get(), speedNeedleRange, speedNeedleRest, k);
  if (rpmNeedle) SweepNeedle(rpmNeedle.get(), rpmNeedleRange, rpmNeedleRest, k);
  if (steeringWheel) {
    float turn = Clamp01(2.5f * dt);
    Vec3 wheel = steeringWheel->localEulerAngles();
    steeringWheel->localRotation = SlerpQuat(steeringWheel->localRotation, EulerToQuat({wheel.x, wheel.y, rotateNeedles * 15.0f}), turn);
    // A steering wheel without both front wheels turns alone rather than failing.
    if (frontLeftWheel && frontRightWheel) {
      Vec3 front = frontLeftWheel->localEulerAngles();
      Quat target = EulerToQuat({front.x, rotateNeedles * -15.0f, front.z});
      frontLeftWheel->localRotation = SlerpQuat(frontLeftWheel->localRotation, target, turn);
      frontRightWheel->localRotation = SlerpQuat(frontRightWheel->localRotation, target, turn);
    }
  }
  if (speedText) speedText->text = TruncatedText(rotateNeedles * 100.0f);
  if (rpmText) rpmText->text = TruncatedText(rotateNeedles * 1000.0f);
  if (rpmSlider) rpmSlider->SetValue(rotateNeedles * 1000.0f);
}

}  // namespace pl
