#include "platform/engine/ui/EventSystem.h"

#include <algorithm>

#include "platform/engine/Input.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Toggle.h"

namespace pl {
namespace {

// Walks depth first and numbers objects in drawing order, a parent before its children. An
// inactive object hides its whole subtree, but one that is merely not hit still has its children
// searched, as they may lie outside its box.
void Collect(GameObject* go, Vec2 point, int& order, std::vector<RaycastResult>& hits) {
  if (!go->activeInHierarchy()) return;
  if (auto* g = go->GetComponent<Graphic>(); g && g->enabled && g->raycastTarget && g->color.a > 0.0f) {
    if (auto* rt = go->GetComponent<RectTransform>(); rt && rt->CanvasRect().Contains(point))
      hits.push_back({go, order});
  }
  ++order;
  for (Transform* child : go->transform()->children()) Collect(child->gameObject(), point, order, hits);
}

// Sets a slider from the pointer's place along its box.
void DragSlider(Slider* slider, Vec2 screenPoint) {
  auto* rt = slider->gameObject()->GetComponent<RectTransform>();
  if (!rt) return;
  Canvas* c = slider->gameObject()->GetComponentInParent<Canvas>();
  const Application& app = Engine::Current().app();
  // The pointer is in pixels and the box in canvas units, so the point is converted before they
  // are compared.
  Vec2 p = c ? c->FromScreen(screenPoint, app.screenWidth, app.screenHeight) : screenPoint;
  Rect r = rt->CanvasRect();
  // For a box 200 wide starting at x 100 and a range of 0 to 10, a pointer at 150 gives n = 0.25
  // and asks for the value 2.5.
  float n = r.width > 0 ? std::clamp((p.x - r.x) / r.width, 0.0f, 1.0f) : 0.0f;
  slider->SetValue(slider->minValue + n * (slider->maxValue - slider->minValue));
}

}  // namespace

void GraphicRaycaster::Raycast(const PointerEventData& event, std::vector<RaycastResult>& results) const {
  Canvas* canvas = gameObject()->GetComponent<Canvas>();
  if (!canvas || !canvas->enabled || !gameObject()->activeInHierarchy()) return;
  const Application& app = Engine::Current().app();
  Vec2 p = canvas->FromScreen(event.position, app.screenWidth, app.screenHeight);
  std::vector<RaycastResult> hits;
  int order = 0;
  Collect(gameObject(), p, order, hits);
  // Later in drawing order is on top.
  std::sort(hits.begin(), hits.end(), [](const RaycastResult& a, const RaycastResult& b) { return a.depth > b.depth; });
  results.insert(results.end(), hits.begin(), hits.end());
}

void EventSystem::RaycastAll(const PointerEventData& event, std::vector<RaycastResult>& results) const {
  auto raycasters = Engine::Current().FindObjectsOfType<GraphicRaycaster>();
  // The stable sort keeps canvases of equal sortingOrder in the order the engine listed them.
  std::stable_sort(raycasters.begin(), raycasters.end(), [](GraphicRaycaster* a, GraphicRaycaster* b) {
    auto* ca = a->gameObject()->GetComponent<Canvas>();
    auto* cb = b->gameObject()->GetComponent<Canvas>();
    return (ca ? ca->sortingOrder : 0) > (cb ? cb->sortingOrder : 0);
  });
  for (GraphicRaycaster* r : raycasters) r->Raycast(event, results);
}

// A topmost graphic with no active selectable on it or above it in the tree gives null, so it
// blocks the controls drawn beneath it.
Selectable* EventSystem::SelectableAt(Vec2 screenPoint) const {
  std::vector<RaycastResult> hits;
  RaycastAll({screenPoint}, hits);
  if (hits.empty()) return nullptr;
  // The topmost hit decides; its nearest selectable ancestor takes the press.
  for (Transform* t = hits.front().gameObject->transform(); t; t = t->parent())
    if (auto* s = t->gameObject()->GetComponent<Selectable>(); s && s->isActiveAndEnabled()) return s;
  return nullptr;
}

bool EventSystem::IsPointerOverGameObject() const {
  const Input& in = Engine::Current().input();
  std::vector<RaycastResult> hits;
  RaycastAll({in.mousePosition()}, hits);
  return !hits.empty();
}

void EventSystem::Update() {
  Input& in = Engine::Current().input();
  for (const Touch& t : in.touches()) {
    if (pressed_finger_ >= 0 && t.fingerId != pressed_finger_) continue;
    if (t.phase == TouchPhase::Began && pressed_finger_ < 0) {
      Selectable* s = SelectableAt(t.position);
      // The finger is not claimed here, so another touch can still start a press.
      if (!s || !s->interactable) continue;
      pressed_ = s;
      pressed_finger_ = t.fingerId;
      s->pressed = true;
      selected_ = s->gameObject();
      if (auto* slider = dynamic_cast<Slider*>(s)) DragSlider(slider, t.position);
    } else if (t.phase == TouchPhase::Moved && pressed_) {
      if (auto* slider = dynamic_cast<Slider*>(pressed_.get())) DragSlider(slider, t.position);
    } else if ((t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) && t.fingerId == pressed_finger_) {
      Selectable* s = pressed_.get();
      // The press is closed before the checks below, so a destroyed control or a rejected release
      // still frees the slot for the next finger.
      pressed_finger_ = -1;
      pressed_.reset();
      if (!s) continue;
      s->pressed = false;
      // A click needs the release to land on the same control that took the press, and that
      // control must still be interactable.
      if (t.phase == TouchPhase::Canceled || SelectableAt(t.position) != s || !s->interactable) continue;
      // Other focused fields finish first, so their onEndEdit handlers run before the pressed
      // control acts.
      for (auto* field : Engine::Current().FindObjectsOfType<InputField>())
        if (field != s && field->focused) field->EndEdit();
      if (auto* b = dynamic_cast<Button*>(s)) b->Press();
      else if (auto* tg = dynamic_cast<Toggle*>(s)) tg->SetIsOn(!tg->isOn());
      else if (auto* f = dynamic_cast<InputField*>(s)) f->focused = true;
    }
  }
}

}  // namespace pl
