/*
 * Wraps UiKit's widgets so that a click or a change is stored as a target object and an operation
 * name, rather than as a callback into the code that built the screen.
 */
#include "content/maps/MapUi.h"

#include "content/common/UiKit.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Toggle.h"

namespace pl {

Button* MapUi::ButtonTo(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 position, Vec2 size,
                        const std::string& caption, GameObject* target, const std::string& op,
                        std::optional<std::string> arg) {
  Button* button = UiKit::AddUnboundButton(e, name, parent, anchor, position, size, caption, 22);
  // Without a target the operation and argument are ignored and the button stays unbound, for the
  // caller to connect later, as with the race dialog's buttons.
  if (target) button->onClick.AddPersistent(target, op, std::move(arg));
  return button;
}

Toggle* MapUi::ToggleTo(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 position,
                        const std::string& caption, GameObject* target, const std::string& op) {
  GameObject* go = UiKit::AddBox(e, name, parent, anchor, position, {210, 44});
  auto* toggle = go->AddComponent<Toggle>();
  toggle->onValueChanged.AddPersistent(target, op);
  // The caption is anchored to the left edge and, centred at 125 with a width of 160, spans 45 to
  // 205 of the 210 wide box, leaving the left end for the toggle's mark.
  UiKit::AddLabel(e, "Text", go->transform(), {0.0f, 0.5f}, {125, 0}, {160, 44}, caption, 18);
  return toggle;
}

}  // namespace pl
