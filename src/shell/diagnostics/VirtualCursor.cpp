#include "shell/diagnostics/VirtualCursor.h"

#include <vector>

#include "platform/engine/Input.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace pl {

void VirtualCursor::Update() {
  pointerEventData = PointerEventData{};
  pointerEventData.position = engine().input().mousePosition();
  GraphicRaycaster* raycaster = canvasRaycaster.get();
  if (!raycaster) return;
  std::vector<RaycastResult> results;
  raycaster->Raycast(pointerEventData, results);
  if (!results.empty() && results.front().gameObject) Log::Info("Hit " + results.front().gameObject->name);
}

}  // namespace pl
