/*
 * Casts a fresh pointer event at the mouse position each frame and logs the first result's name;
 * with no raycaster or no hit it logs nothing.
 */
#include "shell/diagnostics/VirtualCursor.h"

#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace pl {

void VirtualCursor::Update() {
  m_PointerEventData = PointerEventData{};
  m_PointerEventData.position = engine().input().mousePosition();
  GraphicRaycaster* raycaster = m_Raycaster.get();
  if (!raycaster) return;
  std::vector<RaycastResult> results;
  raycaster->Raycast(m_PointerEventData, results);
  if (!results.empty() && results.front().gameObject) Log::Info("Hit " + results.front().gameObject->name);
}

}  // namespace pl
