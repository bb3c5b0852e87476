#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"

namespace pl {

// An intro camera moved by an animation: hides the chase camera and the driving interface at
// scene start and shows them again when the animation calls AnimationStop.
class ShowcaseOrbitCamera : public Behaviour {
  PL_BEHAVIOUR(ShowcaseOrbitCamera)
 public:
  static void Bind(Registry& r) { r.Bind("AnimationStop", &ShowcaseOrbitCamera::AnimationStop); }

  Ref<GameObject> chaseCameraObject;
  Ref<GameObject> drivingCanvas;

  // Shows the chase camera and driving interface again and hides the intro object.
  void AnimationStop();
  void Start() override;
};

}  // namespace pl
