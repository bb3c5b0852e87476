#pragma once

#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"

namespace pl {

class AiDriver;
class Camera;
class Text;
class Transform;

// The race intro: a fly-by over pairs of camera points with a 3-2-1-"GO!" count-down on whole
// seconds of game time, the opponents asleep and the chase camera and driving interface hidden;
// then the chase camera takes over, the opponents wake and the label fades before the intro
// object removes itself. Sits on the intro camera object, which has its own Camera.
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
  void Update() override;
  void LateUpdate() override;

 private:
  void CameraTransition(Transform* p1, Transform* p2);
  void CutTo(int index);
  void HandOver();
  Coroutine FadeOutRoutine();
  int PointCount() const { return static_cast<int>(cameraPositions.size()); }

  bool handed_over_ = false;
};

}  // namespace pl
