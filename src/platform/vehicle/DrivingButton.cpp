#include "platform/vehicle/DrivingButton.h"

#include "platform/engine/Input.h"
#include "platform/engine/Engine.h"
#include "platform/vehicle/UiHit.h"

namespace pl {

void DrivingButton::Update() {
  const Input& in = engine().input();
  pressed_ = false;
  for (const Touch& t : in.touches())
    if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled && ScreenPointOn(*this, t.position)) pressed_ = true;
  // The mouse counts only while no touches are reported.
  if (!pressed_ && in.touchCount() == 0 && in.GetMouseButton(0)) pressed_ = ScreenPointOn(*this, in.mousePosition());
}

}  // namespace pl
