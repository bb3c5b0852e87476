#include "racing/RaceIntroCamera.h"

#include <cmath>
#include <string>

#include "platform/audio/AudioSystem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/graphics/Camera.h"
#include "platform/engine/ui/Text.h"
#include "platform/vehicle/CarController.h"
#include "racing/AiDriver.h"

namespace pl {
namespace {

void WakeAll(const std::vector<Ref<AiDriver>>& cars, bool awake) {
  for (const auto& car : cars)
    if (car) car->SetAwake(awake);
}

}  // namespace

void RaceIntroCamera::Start() {
  if (PointCount() % 2 != 0) Log::Error("No odd camera position number assigned");
  CutTo(posA);
  if (countDown) countDown->gameObject()->SetActive(true);
  if (allCanvas) allCanvas->SetActive(false);
  WakeAll(cars, false);
  SetEnabled(true);
  if (chaseCamera) chaseCamera->enabled = false;
  HoldPlayerCars();
}

void RaceIntroCamera::FixedUpdate() {
  if (!handed_over_) HoldPlayerCars();
}

void RaceIntroCamera::HoldPlayerCars() {
  // A car to hold only appears with a change to the scene's objects; search again only then.
  if (searched_version_ == engine().hierarchyVersion()) return;
  searched_version_ = engine().hierarchyVersion();
  for (CarController* car : engine().FindObjectsOfType<CarController>()) {
    // A car already held is passed over, so it is not listed twice, and one held by other code is
    // not let go from here.
    if (!car->canControl || car->held) continue;
    car->held = true;
    held_.emplace_back(car);
  }
}

// Emptying the list makes a second call harmless: OnDestroy calls this again after a normal
// hand-over.
void RaceIntroCamera::ReleasePlayerCars() {
  for (const Ref<CarController>& car : held_)
    if (car) car->held = false;
  held_.clear();
}

void RaceIntroCamera::OnDestroy() { ReleasePlayerCars(); }

void RaceIntroCamera::Update() {
  if (!handed_over_) HoldPlayerCars();
  if (countDown && time >= 1 && time <= 3) countDown->text = std::to_string(time);
  // Each number sounds once, as it first shows.
  if (time >= 1 && time <= 3 && time != beeped_) {
    beeped_ = time;
    AudioSystem::PlayInterface("beep");
  }
  double now = engine().time().time();
  if (now < nextUpdate) return;
  // The next whole second after now, so a long frame gives one tick and not a burst of missed
  // ones: at 2.3 s the next is due at 3.
  nextUpdate = static_cast<int>(std::floor(now)) + 1;
  if (posA + 2 > PointCount() - 2) {
    startIntro = false;
  } else {
    posA += 2;
    posB += 2;
  }
  CutTo(posA);
  time -= 1;
  // `time` goes on falling if ticks come during the fade, so the test for exactly zero gives "GO!"
  // a single time.
  if (time == 0 && countDown) countDown->text = "GO!";
  if (time == 0) AudioSystem::PlayInterface("go");
}

void RaceIntroCamera::LateUpdate() {
  if (startIntro) {
    if (posB >= 0 && posB < PointCount()) CameraTransition(nullptr, cameraPositions[posB].get());
    return;
  }
  if (!handed_over_) {
    // Set before the hand-over so that it runs once, and so that Update and FixedUpdate stop
    // looking for cars; otherwise a released car could be held again.
    handed_over_ = true;
    HandOver();
  }
}

void RaceIntroCamera::CameraTransition(Transform*, Transform* p2) {
  if (!p2) return;
  // The frame time serves as the share of the remaining way: a 0.02 s frame covers 2% of it, so
  // the camera slows as it gets near.
  float t = Clamp01(engine().time().deltaTime());
  Transform* self = transform();
  self->SetPosition(SlerpVec(self->position(), p2->position(), t));
  self->SetRotation(SlerpQuat(self->rotation(), p2->rotation(), t));
}

void RaceIntroCamera::CutTo(int index) {
  if (index < 0 || index >= PointCount() || !cameraPositions[index]) return;
  Transform* point = cameraPositions[index].get();
  transform()->SetPositionAndRotation(point->position(), point->rotation());
}

void RaceIntroCamera::HandOver() {
  if (chaseCamera) chaseCamera->enabled = true;
  if (allCanvas) allCanvas->SetActive(true);
  WakeAll(cars, true);
  ReleasePlayerCars();
  // Only the camera goes off here; the object must live on to run the fade.
  if (Camera* own = GetComponent<Camera>()) own->enabled = false;
  StartCoroutine(FadeOutRoutine());
}

Coroutine RaceIntroCamera::FadeOutRoutine() {
  // Each frame blends from this saved colour, not from the last faded one, so the fade is even: a
  // quarter of the way through, three quarters of the colour remain.
  Color start = countDown ? countDown->color : Color{};
  float t = 0.01f;
  for (;;) {
    if (t >= fadeOutTime) {
      if (countDown) countDown->gameObject()->SetActive(false);
      SetEnabled(false);
      engine().Destroy(gameObject());
      co_return;
    }
    if (countDown) {
      float k = Clamp01(t / fadeOutTime);
      countDown->color = {Lerp(start.r, 0.0f, k), Lerp(start.g, 0.0f, k), Lerp(start.b, 0.0f, k), Lerp(start.a, 0.0f, k)};
    }
    co_await NextFrame{};
    t += engine().time().deltaTime();
  }
}

}  // namespace pl
