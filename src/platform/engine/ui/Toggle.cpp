/*
 * Switches a toggle, updating its check mark before listeners hear of the change.
 */
#include "platform/engine/ui/Toggle.h"

#include "platform/engine/Engine.h"

namespace pl {

void Toggle::SetIsOn(bool on) {
  if (on == is_on_) return;
  is_on_ = on;
  if (GameObject* g = graphic.get()) g->SetActive(on);
  onValueChanged.Invoke(on);
}

}  // namespace pl
