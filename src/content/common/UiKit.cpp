/*
 * Builds UI objects in layers: a positioned box carries an image or a text, and buttons, icons,
 * control faces, the rev counter and the mini map are put together from those. The functions keep
 * no state between calls; callers get back the object or component they go on to adjust or bind.
 * Object names such as "SpeedText" and the odometer's tag are part of the result, so code that
 * finds a piece by them depends on their spelling.
 */
#include "content/common/UiKit.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "content/common/ButtonSound.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/Texture.h"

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
  // The operation joins the click list behind the sound that AddUnboundButton has already put
  // there.
  Button* button = AddUnboundButton(e, name, parent, anchor, position, size, label, 24);
  button->onClick.AddPersistent(target, op, std::move(arg));
  return button;
}

Button* UiKit::AddUnboundButton(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 position,
                                Vec2 size, const std::string& label, int captionSize) {
  Image* face = AddImage(e, name, parent, anchor, position, size, kButtonColor, 10.0f);
  auto* button = face->gameObject()->AddComponent<Button>();
  button->targetGraphic = face;
  face->gameObject()->AddComponent<ButtonSound>();
  // The click sound is itself a call on the button's own object, so `onClick` is not empty when
  // the button is returned. Add further calls to the list; clearing it would also silence the
  // button.
  button->onClick.AddPersistent(face->gameObject(), ButtonSound::kOperation);
  auto* caption = AddStretched(e, "Text", face->transform())->AddComponent<Text>();
  caption->text = label;
  caption->fontSize = captionSize;
  caption->bold = true;
  return button;
}

Image* UiKit::AddIcon(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 position, Vec2 size,
                      UiIcons::Glyph glyph, Color color) {
  Image* icon = AddImage(e, name, parent, anchor, position, size, color, 0.0f);
  // The picture gets 1.5 pixels per canvas unit of the longer side: a 100 x 60 icon asks for 150
  // pixels. Make holds the figure to 16..512, so sides beyond about 341 units gain no more detail.
  icon->sprite = UiIcons::Make(glyph, static_cast<int>(std::max(size.x, size.y) * 1.5f));
  icon->raycastTarget = false;
  return icon;
}

Image* UiKit::AddControlFace(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 position,
                             Vec2 size, UiIcons::Glyph glyph, Color face) {
  // Corner radius and icon both follow the shorter side, so the icon stays square on an oblong
  // control. A 100 x 200 face gets a radius of 22 and an icon of 70 x 70 units.
  Image* panel = AddImage(e, name, parent, anchor, position, size, face, std::min(size.x, size.y) * 0.22f);
  float side = std::min(size.x, size.y) * 0.7f;
  AddIcon(e, "Icon", panel->transform(), kCenter, Vec2(0.0f), {side, side}, glyph, {1, 1, 1, 0.92f});
  return panel;
}

UiKit::Tachometer UiKit::AddTachometer(Engine& e, Transform* parent) {
  Tachometer t;
  t.panel = AddImage(e, "Tachometer", parent, kBottom, {0, 72}, {380, 128}, kPanelColor, 22.0f);
  Transform* tt = t.panel->transform();
  // Dial, ticks, needle and cap all share this point, so moving the dial means changing it alone.
  const Vec2 hub{-120, -6};
  Image* dial = AddImage(e, "Dial", tt, kCenter, hub, {112, 112}, {0.14f, 0.15f, 0.18f, 1}, 56.0f);
  dial->raycastTarget = false;
  // Ticks from idle (turned 135 degrees left of straight up) to the red line (90 right of it).
  for (int i = 0; i <= 6; ++i) {
    Image* tick = AddImage(e, "Tick" + std::to_string(i), tt, kCenter, hub, {3, 10},
                           i >= 5 ? Color{0.9f, 0.2f, 0.15f, 1} : Color{0.8f, 0.82f, 0.86f, 1}, 0.0f);
    auto* rt = tick->GetComponent<RectTransform>();
    // A pivot of -3.9 tick heights puts the turning point 39 units below the 10-unit tick, on the
    // hub. Turning alone then carries each tick to its place, 39 to 49 units out and inside the
    // dial's radius of 56.
    rt->pivot = {0.5f, -3.9f};
    // Steps of 37.5 degrees put tick 0 at 135, tick 5 (the first red one) at -52.5 and tick 6 at
    // -90. Whatever turns the needle has to use the same 225 degree span to agree with the ticks.
    tick->transform()->SetLocalEulerAngles({0, 0, 135.0f - 37.5f * static_cast<float>(i)});
    tick->raycastTarget = false;
  }
  t.needle = AddImage(e, "TachometerNeedle", tt, kCenter, hub, {5, 46}, kAccentColor, 0.0f);
  // The pivot sits 8% up the needle, so about 3.7 units stick out behind the hub and the tip
  // reaches 42.3 units, just into the ring of ticks.
  t.needle->GetComponent<RectTransform>()->pivot = {0.5f, 0.08f};
  t.needle->transform()->SetLocalEulerAngles({0, 0, 135.0f});
  t.needle->raycastTarget = false;
  AddImage(e, "NeedleHub", tt, kCenter, hub, {14, 14}, {0.9f, 0.9f, 0.92f, 1}, 7.0f)->raycastTarget = false;

  t.speed = AddLabel(e, "SpeedText", tt, kCenter, {20, 14}, {150, 60}, "0", 46);
  t.speed->bold = true;
  AddLabel(e, "SpeedUnit", tt, kCenter, {20, -28}, {150, 26}, "KM/H", 16);
  t.gear = AddLabel(e, "GearText", tt, kCenter, {130, 4}, {90, 70}, "N", 48);
  t.gear->bold = true;
  AddImage(e, "ShiftBarBack", tt, kBottom, {60, 14}, {240, 8}, {0.2f, 0.22f, 0.26f, 1}, 4.0f);
  t.shiftBar = AddImage(e, "ShiftBar", tt, kBottom, {-60, 14}, {240, 8}, kAccentColor, 4.0f);
  // With the pivot at its left end the bar grows rightwards, and x = -60 is the left edge of the
  // 240-unit background centred on 60. The x scale is the filled share: 0 shows nothing, 0.5 shows
  // 120 units.
  t.shiftBar->GetComponent<RectTransform>()->pivot = {0.0f, 0.5f};
  t.shiftBar->transform()->localScale = {0.0f, 1.0f, 1.0f};
  t.odometer = AddLabel(e, "OdometerText", tt, kTop, {0, 14}, {260, 26}, "", 17);
  t.odometer->gameObject()->tag = kOdometerTag;
  return t;
}

std::shared_ptr<Texture> UiKit::RenderTarget(const char* name, int width, int height) {
  auto texture = std::make_shared<Texture>();
  texture->name = name;
  texture->width = width;
  texture->height = height;
  texture->renderTarget = true;
  return texture;
}

Image* UiKit::AddMiniMap(Engine& e, Transform* parent, Vec2 anchor, Vec2 position, float size,
                         std::shared_ptr<Texture> texture) {
  Image* frame = AddImage(e, "MiniMap", parent, anchor, position, {size, size}, kPanelColor, 8.0f);
  GameObject* view = AddBox(e, "MiniMapView", frame->transform(), kCenter, Vec2(0.0f), {size - 14.0f, size - 14.0f});
  auto* image = view->AddComponent<RawImage>();
  image->texture = std::move(texture);
  image->raycastTarget = false;
  // Starting at corner (1, 1) with negative width and height reads the texture backwards on both
  // axes, which makes a half turn. Flipping only one axis would give a mirror image.
  image->uvRect = {1, 1, -1, -1};
  return frame;
}

void UiKit::AddEventSystem(Engine& e) { e.CreateObject("EventSystem")->AddComponent<EventSystem>(); }

}  // namespace pl
