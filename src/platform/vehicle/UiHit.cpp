#include "platform/vehicle/UiHit.h"

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/RectTransform.h"

namespace pl {

bool ScreenPointOn(const Component& ui, Vec2 screenPoint) {
  auto* rect = ui.GetComponent<RectTransform>();
  auto* canvas = ui.gameObject()->GetComponentInParent<Canvas>();
  // A component without a rectangle or a canvas above it cannot be hit.
  if (!rect || !canvas) return false;
  const Application& app = engine().app();
  return rect->CanvasRect().Contains(canvas->FromScreen(screenPoint, app.screenWidth, app.screenHeight));
}

Vec2 ScreenCentreOf(const Component& ui) {
  auto* rect = ui.GetComponent<RectTransform>();
  auto* canvas = ui.gameObject()->GetComponentInParent<Canvas>();
  // Callers cannot tell this fallback from a real centre at the screen's origin.
  if (!rect || !canvas) return Vec2(0.0f);
  const Application& app = engine().app();
  return canvas->ToScreen(rect->CanvasRect().center(), app.screenWidth, app.screenHeight);
}

}  // namespace pl
