#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Registry.h"

namespace pl {

// The wheel set id of one item of the wheel shop's strip.
class WheelPreviewID : public Behaviour {
  PL_BEHAVIOUR(WheelPreviewID)
 public:
  int wheel_id = 0;

  static void Bind(Registry& r) { r.Bind("GetWheelID", &WheelPreviewID::GetWheelID); }

  void SetWheelID(int id) { wheel_id = id; }
  int GetWheelID() { return wheel_id; }
};

}  // namespace pl
