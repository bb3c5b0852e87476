/*
 * Raises the click event when the button can take it.
 */
#include "platform/engine/ui/Button.h"

namespace pl {

bool Button::Press() {
  if (!interactable || !isActiveAndEnabled()) return false;
  onClick.Invoke();
  return true;
}

}  // namespace pl
