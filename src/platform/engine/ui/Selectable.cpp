/*
 * Picks a control's tint: disabled wins over pressed, and pressed over highlighted.
 */
#include "platform/engine/ui/Selectable.h"

namespace pl {

Color Selectable::CurrentTint() const {
  if (!interactable) return colors.disabledColor;
  if (pressed) return colors.pressedColor;
  if (highlighted) return colors.highlightedColor;
  return colors.normalColor;
}

}  // namespace pl
