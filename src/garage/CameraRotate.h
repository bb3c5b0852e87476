#pragma once

#include <string>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"

namespace pl {

class Animator;

// The garage camera's orbit, on "Main Camera": a one-finger horizontal swipe turns the
// turntable by a fixed step per moved-touch frame, whatever the distance; the camera's
// animator plays the move to the wheels and back ("ShowRims" / "HideRims").
class CameraRotate : public Behaviour {
  PL_BEHAVIOUR(CameraRotate)
 public:
  // The object turned: the car turntable.
  Ref<GameObject> target;
  // Its x is the wanted turn about the vertical axis, degrees.
  Vec3 wantedTurn{0.0f};
  // A swipe step turns by half of this, degrees.
  float swipeSensitivity = 5.0f;
  // Interpolation rate of the turn, per second.
  float orbitSpeed = 100.0f;
  // Swipes turn the target only while true (the paint panel switches it off).
  bool working = true;
  // The last touch position (z 0).
  Vec3 lastTouch{0.0f};
  Ref<Animator> animator;

  static void Bind(Registry& r);

  void Start() override;
  void Update() override;

  void ShowRimsAnimation(bool showRims);
  void SetWorking(bool on) { working = on; }
  bool IsWorking() { return working; }
};

}  // namespace pl
