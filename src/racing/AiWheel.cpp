#include "racing/AiWheel.h"

#include "platform/physics/WheelCollider.h"

namespace pl {

void AiWheel::Update() {
  WheelCollider* wheel = targetWheel.get();
  if (!wheel) return;
  wheel->GetWorldPose(wheelPosition, wheelRotation);
  transform()->SetPositionAndRotationLater(wheelPosition, wheelRotation);
}

}  // namespace pl
