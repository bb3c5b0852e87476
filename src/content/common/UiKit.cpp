#include "content/common/UiKit.h"

#include "platform/engine/Engine.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"

namespace pl {

GameObject* UiKit::AddCanvas(Engine& e, const std::string& name, int sortingOrder) {
  GameObject* go = e.CreateObject(name);
  go->AddComponent<RectTransform>();
  go->AddComponent<Canvas>()->sortingOrder = sortingOrder;
  go->AddComponent<GraphicRaycaster>();
  return go;
}

GameObject* UiKit::AddBox(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 position,
                       Vec2 size) {
  return CreateUiObject(e, name, parent, anchor, position, size);
}

GameObject* UiKit::AddStretched(Engine& e, const std::string& name, Transform* parent) {
  GameObject* go = e.CreateObject(name, parent);
  go->AddComponent<RectTransform>()->Stretch();
  return go;
}

GameObject* UiKit::AddPanel(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 position,
                         Vec2 size, Color color) {
  return AddImage(e, name, parent, anchor, position, size, color)->gameObject();
}

Image* UiKit::AddImage(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 position, Vec2 size,
                       Color color, float cornerRadius) {
  auto* image = AddBox(e, name, parent, anchor, position, size)->AddComponent<Image>();
  image->color = color;
  image->cornerRadius = cornerRadius;
  return image;
}

Text* UiKit::AddLabel(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 position, Vec2 size,
                   const std::string& text, int fontSize) {
  auto* label = AddBox(e, name, parent, anchor, position, size)->AddComponent<Text>();
  label->text = text;
  label->fontSize = fontSize;
  return label;
}

Button* UiKit::AddButton(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 position, Vec2 size,
                      const std::string& label, GameObject* target, const std::string& op,
                      std::optional<std::string> arg) {
  Button* button = AddUnboundButton(e, name, parent, anchor, position, size, label, 24);
  button->onClick.AddPersistent(target, op, std::move(arg));
  return button;
}

Button* UiKit::AddUnboundButton(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 position,
                                Vec2 size, const std::string& label, int captionSize) {
  Image* face = AddImage(e, name, parent, anchor, position, size, kButtonColor, 10.0f);
  auto* button = face->gameObject()->AddComponent<Button>();
  button->targetGraphic = face;
  auto* caption = AddStretched(e, "Text", face->transform())->AddComponent<Text>();
  caption->text = label;
  caption->fontSize = captionSize;
  caption->bold = true;
  return button;
}

void UiKit::AddEventSystem(Engine& e) { e.CreateObject("EventSystem")->AddComponent<EventSystem>(); }

}  // namespace pl
