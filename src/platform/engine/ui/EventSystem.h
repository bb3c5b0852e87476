#pragma once

#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace pl {

class Canvas;
class Selectable;

struct RaycastResult {
  GameObject* gameObject = nullptr;
  int depth = 0;
};

// A probe position for a UI raycast, in screen pixels (origin bottom left).
struct PointerEventData {
  Vec2 position{0.0f};
};

// Finds the UI elements of one canvas under a screen point, topmost first.
class GraphicRaycaster : public Component {
 public:
  void Raycast(const PointerEventData& event, std::vector<RaycastResult>& results) const;
};

// Turns the primary touch into presses of the scene's controls and keeps the selected object.
class EventSystem : public Behaviour {
  PL_BEHAVIOUR(EventSystem)
 public:
  GameObject* currentSelectedGameObject() const { return selected_.get(); }
  void SetSelectedGameObject(GameObject* go) { selected_ = go; }

  // Every canvas's hits under the point, topmost canvas first.
  void RaycastAll(const PointerEventData& event, std::vector<RaycastResult>& results) const;
  // The control that a press at this point would reach, if any.
  Selectable* SelectableAt(Vec2 screenPoint) const;
  // True while the pointer is over a UI element: driving controls ignore such touches.
  bool IsPointerOverGameObject() const;

  void Update() override;

 private:
  Ref<Selectable> pressed_;
  Ref<GameObject> selected_;
  int pressed_finger_ = -1;
};

}  // namespace pl
