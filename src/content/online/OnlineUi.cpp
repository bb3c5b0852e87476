/*
 * Builds the online screens' UI from small factories that stack on one another. Box makes an
 * object with a placed RectTransform, Panel and Label add an Image or a Text to a Box, and
 * ButtonTo turns a Panel into a button with a Stretched caption inside. No state is kept between
 * calls, so calling twice with the same name makes two objects.
 */
#include "content/online/OnlineUi.h"

#include "platform/engine/Engine.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"

namespace pl {

GameObject* OnlineUi::Canvas(Engine& e, const std::string& name, int sortingOrder) {
  GameObject* go = e.CreateObject(name);
  go->AddComponent<RectTransform>();
  // The `pl::` is needed: inside OnlineUi the bare name Canvas finds this function, not the
  // component type.
  go->AddComponent<pl::Canvas>()->sortingOrder = sortingOrder;
  go->AddComponent<GraphicRaycaster>();
  return go;
}

GameObject* OnlineUi::Box(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 position,
                          Vec2 size) {
  GameObject* go = e.CreateObject(name, parent);
  go->AddComponent<RectTransform>()->Set(anchor, position, size);
  return go;
}

GameObject* OnlineUi::Stretched(Engine& e, const std::string& name, Transform* parent) {
  GameObject* go = e.CreateObject(name, parent);
  go->AddComponent<RectTransform>()->Stretch();
  return go;
}

Image* OnlineUi::Panel(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 position, Vec2 size,
                       Color color, float cornerRadius) {
  auto* image = Box(e, name, parent, anchor, position, size)->AddComponent<Image>();
  image->color = color;
  image->cornerRadius = cornerRadius;
  return image;
}

Text* OnlineUi::Label(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 position, Vec2 size,
                      const std::string& text, int fontSize) {
  auto* label = Box(e, name, parent, anchor, position, size)->AddComponent<Text>();
  label->text = text;
  label->fontSize = fontSize;
  return label;
}

Button* OnlineUi::ButtonTo(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 position,
                           Vec2 size, const std::string& caption, GameObject* target, const std::string& op,
                           std::optional<std::string> arg) {
  Image* face = Panel(e, name, parent, anchor, position, size, kButtonColor, 10.0f);
  auto* button = face->gameObject()->AddComponent<Button>();
  button->targetGraphic = face;
  // With a null target the button is still built, but no click action is added to it here.
  if (target) button->onClick.AddPersistent(target, op, std::move(arg));
  // The caption is a child of the face and stretches with it, so only the face has to be sized and
  // placed.
  GameObject* text = Stretched(e, "Text", face->transform());
  auto* label = text->AddComponent<Text>();
  label->text = caption;
  label->fontSize = 22;
  label->bold = true;
  return button;
}

}  // namespace pl
