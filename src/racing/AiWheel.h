#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace pl {

class WheelCollider;

// Makes a visible wheel (this object) follow its wheel collider every frame.
class AiWheel : public Behaviour {
  PL_BEHAVIOUR(AiWheel)
 public:
  Ref<WheelCollider> targetWheel;
  Vec3 wheelPosition{0.0f};  // the last world pose read
  Quat wheelRotation{1, 0, 0, 0};

  void Update() override;
};

}  // namespace pl
