/*
 * Creates interface objects by stacking components: panels, labels and buttons each start as a box
 * with a placed rect transform, then add their own graphics. A canvas comes first, since its
 * transform is the parent a builder passes to the other calls. Those calls return the new piece so
 * that the builder can adjust it or attach more to it.
 */
#include "content/UiKit.h"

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
  GameObject* go = e.CreateObject(name, parent);
  go->AddComponent<RectTransform>()->Set(anchor, position, size);
  return go;
}

GameObject* UiKit::AddPanel(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 position,
                         Vec2 size, Color color) {
  GameObject* go = AddBox(e, name, parent, anchor, position, size);
  auto* image = go->AddComponent<Image>();
  image->color = color;
  image->cornerRadius = 14.0f;
  return go;
}

// Returns the text component rather than the object, so a caller can restyle it directly and still
// reach the object through gameObject().
Text* UiKit::AddLabel(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 position, Vec2 size,
                   const std::string& text, int fontSize) {
  GameObject* go = AddBox(e, name, parent, anchor, position, size);
  auto* label = go->AddComponent<Text>();
  label->text = text;
  label->fontSize = fontSize;
  return label;
}

Button* UiKit::AddButton(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 position, Vec2 size,
                      const std::string& label, GameObject* target, const std::string& op,
                      std::optional<std::string> arg) {
  GameObject* go = AddBox(e, name, parent, anchor, position, size);
  auto* face = go->AddComponent<Image>();
  face->color = kButtonColor;
  face->cornerRadius = 10.0f;
  auto* button = go->AddComponent<Button>();
  button->targetGraphic = face;
  // The click is kept as a target, an operation name and an optional argument, such as a loader,
  // "LoadScene" and "Garage". The name is a plain string, so the compiler can't catch a misspelt
  // one.
  button->onClick.AddPersistent(target, op, std::move(arg));
  GameObject* text = e.CreateObject("Text", go->transform());
  // The caption sits on a child object, stretched to fill the button whatever size it was given.
  text->AddComponent<RectTransform>()->Stretch();
  auto* caption = text->AddComponent<Text>();
  caption->text = label;
  caption->fontSize = 24;
  caption->bold = true;
  return button;
}

void UiKit::AddEventSystem(Engine& e) { e.CreateObject("EventSystem")->AddComponent<EventSystem>(); }

}  // namespace pl
