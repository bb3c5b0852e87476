#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Color.h"
#include "platform/engine/Ref.h"
#include "platform/engine/ui/Graphic.h"

namespace pl {

struct ColorBlock {
  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color selectedColor{0.96f, 0.96f, 0.96f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
};

// A control the pointer can press. The tint of its target graphic follows its state.
class Selectable : public Behaviour {
 public:
  bool interactable = true;
  ColorBlock colors;
  Ref<Graphic> targetGraphic;
  bool pressed = false;
  bool highlighted = false;

  // The tint for the current state, as the renderer multiplies it onto the target graphic.
  Color CurrentTint() const;
};

}  // namespace pl
