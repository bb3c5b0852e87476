#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"

namespace pl {

class AiDriver;
class Camera;
class CarController;
class Text;
class Transform;

// The race intro: a fly-by over pairs of camera points with a 3-2-1-"GO!" count-down on whole
// seconds of game time, the opponents asleep, the player's car held (its inputs ignored, parked
// with the brake on) and the chase camera and driving interface hidden; then the chase camera
// takes over, the cars are let go and the label fades before the intro object removes itself. Sits on the intro camera object, which has its own Camera.
class RaceIntroCamera : public Behaviour {
  PL_BEHAVIOUR(RaceIntroCamera)
 public:
  // In pairs: entry 2k is where shot k starts, entry 2k + 1 where it heads.
  std::vector<Ref<Transform>> cameraPositions;
  std::vector<Ref<AiDriver>> cars;
  Ref<Text> countDown;
  Ref<GameObject> allCanvas;
  Ref<Camera> chaseCamera;

  int posA = 0;
  int posB = 1;
  int nextUpdate = 1;  // whole seconds of game time
  bool startIntro = true;
  int time = 4;
  float fadeOutTime = 1.0f;

  void Start() override;
  void FixedUpdate() override;
  void Update() override;
  void LateUpdate() override;
  // Lets the held cars go if the intro is removed before it hands over.
  void OnDestroy() override;

 private:
  void CameraTransition(Transform* p1, Transform* p2);
  void CutTo(int index);
  void HandOver();
  // The player's car is spawned by another behaviour's start, so it is looked for every step
  // in which the scene's objects changed.
  void HoldPlayerCars();
  void ReleasePlayerCars();
  Coroutine FadeOutRoutine();
  int PointCount() const { return static_cast<int>(cameraPositions.size()); }

  bool handed_over_ = false;
  uint64_t searched_version_ = 0;  // the engine's hierarchy version at the last search for cars
  std::vector<Ref<CarController>> held_;
  int beeped_ = 0;  // the count-down number last sounded
};

}  // namespace pl
