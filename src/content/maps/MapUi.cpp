#include "content/maps/MapUi.h"

#include "platform/engine/Engine.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/Toggle.h"

namespace pl {

GameObject* MapUi::Canvas(Engine& e, const std::string& name, int sortingOrder) {
  GameObject* go = e.CreateObject(name);
  go->AddComponent<RectTransform>();
  go->AddComponent<pl::Canvas>()->sortingOrder = sortingOrder;
  go->AddComponent<GraphicRaycaster>();
  return go;
}

GameObject* MapUi::Box(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 position, Vec2 size) {
  GameObject* go = e.CreateObject(name, parent);
  go->AddComponent<RectTransform>()->Set(anchor, position, size);
  return go;
}

GameObject* MapUi::Stretched(Engine& e, const std::string& name, Transform* parent) {
  GameObject* go = e.CreateObject(name, parent);
  go->AddComponent<RectTransform>()->Stretch();
  return go;
}

Image* MapUi::Panel(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 position, Vec2 size,
                    Color color, float cornerRadius) {
  auto* image = Box(e, name, parent, anchor, position, size)->AddComponent<Image>();
  image->color = color;
  image->cornerRadius = cornerRadius;
  return image;
}

Text* MapUi::Label(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 position, Vec2 size,
                   const std::string& text, int fontSize) {
  auto* label = Box(e, name, parent, anchor, position, size)->AddComponent<Text>();
  label->text = text;
  label->fontSize = fontSize;
  return label;
}

Button* MapUi::ButtonTo(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 position, Vec2 size,
                        const std::string& caption, GameObject* target, const std::string& op,
                        std::optional<std::string> arg) {
  GameObject* go = Box(e, name, parent, anchor, position, size);
  auto* face = go->AddComponent<Image>();
  face->color = kButtonColor;
  face->cornerRadius = 10.0f;
  auto* button = go->AddComponent<Button>();
  button->targetGraphic = face;
  if (target) button->onClick.AddPersistent(target, op, std::move(arg));
  auto* text = Stretched(e, "Text", go->transform())->AddComponent<Text>();
  text->text = caption;
  text->fontSize = 22;
  text->bold = true;
  return button;
}

Toggle* MapUi::ToggleTo(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 position,
                        const std::string& caption, GameObject* target, const std::string& op) {
  GameObject* go = Box(e, name, parent, anchor, position, {210, 44});
  auto* toggle = go->AddComponent<Toggle>();
  toggle->onValueChanged.AddPersistent(target, op);
  Label(e, "Text", go->transform(), {0.0f, 0.5f}, {125, 0}, {160, 44}, caption, 18);
  return toggle;
}

void MapUi::EventSystem(Engine& e) { e.CreateObject("EventSystem")->AddComponent<pl::EventSystem>(); }

}  // namespace pl
