#include "platform/engine/ui/RectTransform.h"

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Canvas.h"

namespace pl {

Rect RectTransform::CanvasRect() const {
  Transform* t = transform();
  Canvas* canvas = gameObject()->GetComponent<Canvas>();
  // Only a canvas with no other canvas above it is a root; a nested one is laid out like an
  // ordinary element.
  if (canvas && !(t->parent() && t->parent()->gameObject()->GetComponentInParent<Canvas>())) {
    Engine* engine = Engine::CurrentOrNull();
    Vec2 size = engine ? canvas->Size(engine->app().screenWidth, engine->app().screenHeight) : canvas->referenceResolution;
    return {0, 0, size.x, size.y};
  }
  // Used when there is no parent, or when the direct parent has no rect transform.
  Rect parent{0, 0, 1280, 720};
  if (t->parent()) {
    if (auto* prt = t->parent()->gameObject()->GetComponent<RectTransform>()) parent = prt->CanvasRect();
  }
  Vec2 amin{parent.x + parent.width * anchorMin.x, parent.y + parent.height * anchorMin.y};
  Vec2 amax{parent.x + parent.width * anchorMax.x, parent.y + parent.height * anchorMax.y};
  Vec2 size = (amax - amin) + sizeDelta;
  Vec2 s{t->localScale.x, t->localScale.y};
  // In a parent at x 0, 1280 wide, with anchors and pivot at 0.5, position 10 and sizeDelta 100,
  // the pivot lands at 650 and the unscaled box spans 600 to 700.
  Vec2 pivotPos = amin + (amax - amin) * pivot + anchoredPosition;
  Vec2 scaled = size * s;
  return {pivotPos.x - scaled.x * pivot.x, pivotPos.y - scaled.y * pivot.y, scaled.x, scaled.y};
}

void RectTransform::Stretch() {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  pivot = {0.5f, 0.5f};
  anchoredPosition = {0, 0};
  sizeDelta = {0, 0};
}

void RectTransform::Set(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivotAt) {
  // With both anchors on one point the anchor span is zero, so sizeDelta is the full size.
  anchorMin = anchorMax = anchor;
  anchoredPosition = position;
  sizeDelta = size;
  pivot = pivotAt;
}

GameObject* CreateUiObject(Engine& engine, const std::string& name, Transform* parent, Vec2 anchor, Vec2 position,
                           Vec2 size) {
  GameObject* go = engine.CreateObject(name, parent);
  go->AddComponent<RectTransform>()->Set(anchor, position, size);
  return go;
}

}  // namespace pl
