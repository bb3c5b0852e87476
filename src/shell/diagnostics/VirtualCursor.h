#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/RectTransform.h"

namespace pl {

// Logs "Hit <name>" for the topmost UI element of one canvas under the pointer, every frame.
class VirtualCursor : public Behaviour {
  PL_BEHAVIOUR(VirtualCursor)
 public:
  Ref<GraphicRaycaster> canvasRaycaster;
  PointerEventData pointerEventData;
  Ref<EventSystem> eventSystem;
  Ref<RectTransform> canvasRect;

  void Update() override;
};

}  // namespace pl
