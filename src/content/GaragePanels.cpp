#include "content/GaragePanels.h"

#include <cmath>
#include <memory>

#include "content/GarageSceneParts.h"
#include "content/common/UiKit.h"
#include "garage/ColorPicker.h"
#include "garage/GarageController.h"
#include "garage/UIController.h"
#include "garage/WheelPreviewID.h"
#include "garage/WheelsPreview.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Text.h"

namespace pl {
namespace {

using P = GarageSceneParts;

constexpr const char* kWheelPreview = "WheelPreview";
// A light face, so that the state colours the wheel shop sets on the button show as they are.
constexpr Color kLightFace{0.93f, 0.94f, 0.96f, 1.0f};
// The car panels are opaque enough that the map buttons under them do not show through.
constexpr Color kCarPanel{0.08f, 0.09f, 0.11f, 0.97f};

// Makes a tab and the thin accent bar at its foot. The bar starts hidden and goes out through
// `highlightRef`, a reference to a field of the UI controller, so the controller can mark the open
// tab. The caption is reached as the button's first child, so the bar has to be added after it.
Button* TabButton(Engine& e, const char* name, const char* highlight, Transform* parent, float x, const char* label,
                  GameObject* target, const char* op, Ref<GameObject>& highlightRef) {
  Button* tab = UiKit::AddButton(e, name, parent, UiKit::kTop, {x, -50}, {124, 64}, label, target, op);
  tab->transform()->GetChild(0)->gameObject()->GetComponent<Text>()->fontSize = 21;
  GameObject* bar =
      UiKit::AddPanel(e, highlight, tab->transform(), UiKit::kBottom, {0, 5}, {100, 6}, UiKit::kAccentColor);
  bar->GetComponent<Image>()->cornerRadius = 3.0f;
  bar->SetActive(false);
  highlightRef = bar;
  return tab;
}

// The position is that of the card's centre relative to the anchor. The 200 wide heading is
// centred 110 from the left edge, so its left-aligned text begins 10 in from the edge. The card is
// returned hidden but can still be filled.
GameObject* PanelCard(Engine& e, const char* name, Transform* parent, Vec2 anchor, Vec2 position, Vec2 size,
                      const char* title) {
  GameObject* panel = UiKit::AddPanel(e, name, parent, anchor, position, size, kCarPanel);
  Text* heading = UiKit::AddLabel(e, std::string(name) + "Title", panel->transform(), UiKit::kTopLeft, {110, -28},
                                  {200, 40}, title, 24);
  heading->bold = true;
  heading->color = UiKit::kAccentColor;
  heading->alignment = TextAnchor::MiddleLeft;
  panel->SetActive(false);
  return panel;
}

void BuildRims(P& p) {
  Engine& e = p.e;
  GameObject* rims = PanelCard(e, "RimsPanel", p.garageScreen, UiKit::kBottom, {0, 140}, {1000, 260}, "RIMS");
  Transform* t = rims->transform();
  // Items sit at -280 + 105 i from the strip's centre; the strip is shifted so they centre left
  // of the action button.
  GameObject* stripObject = UiKit::AddBox(e, "WheelsStrip", t, UiKit::kCenter, {-40, -12}, {10, 10});
  auto* strip = stripObject->AddComponent<WheelsPreview>();
  Button* slideLeft =
      UiKit::AddButton(e, "WheelsLeftButton", t, UiKit::kCenter, {-420, -12}, {56, 120}, "", stripObject, "SlideLeft");
  UiKit::AddIcon(e, "Icon", slideLeft->transform(), UiKit::kCenter, Vec2(0.0f), {30, 30}, UiIcons::Glyph::ArrowLeft);
  Button* slideRight =
      UiKit::AddButton(e, "WheelsRightButton", t, UiKit::kCenter, {232, -12}, {56, 120}, "", stripObject, "SlideRight");
  UiKit::AddIcon(e, "Icon", slideRight->transform(), UiKit::kCenter, Vec2(0.0f), {30, 30}, UiIcons::Glyph::ArrowRight);

  GameObject* action = UiKit::AddBox(e, "WheelsActionButton", t, UiKit::kCenter, {385, -12}, {180, 104});
  auto* face = action->AddComponent<Image>();
  face->color = kLightFace;
  face->cornerRadius = 12.0f;
  auto* button = action->AddComponent<Button>();
  button->targetGraphic = face;
  button->onClick.AddPersistent(stripObject, "BuyWheel");
  button->interactable = false;
  // Until a set is tapped it asks for one: the shop's own colour, not a greyed-out button.
  button->colors.disabledColor = UiKit::kAccentColor;
  Text* caption =
      UiKit::AddLabel(e, "WheelsActionText", action->transform(), UiKit::kCenter, {0, 0}, {160, 44}, "PICK A RIM", 24);
  caption->bold = true;
  caption->color = P::kDarkInk;
  GameObject* marker =
      UiKit::AddLabel(e, "WheelsPriceMarker", action->transform(), UiKit::kCenter, {10, 22}, {160, 36}, "$ 5000", 22)
          ->gameObject();
  marker->GetComponent<Text>()->color = P::kDarkInk;
  marker->SetActive(false);
  strip->wheelsButton = action;
  strip->wheelSetCount = static_cast<int>(e.resources().LoadAll<Prefab>("wheels").size());
  p.ui->rimsPanel = rims;
}

void BuildEngine(P& p) {
  Engine& e = p.e;
  GameObject* panel = PanelCard(e, "EnginePanel", p.garageScreen, UiKit::kRight, {-290, -10}, {540, 430}, "ENGINE");
  Transform* t = panel->transform();
  GarageController* g = p.garage;
  struct Row {
    const char* name;
    const char* label;
    const char* argument;
    Ref<Text>& stage;
    Ref<Slider>& bar;
    Ref<Text>& price;
    Ref<GameObject>& icon;
  } rows[] = {
      {"Speed", "TOP SPEED", "speed", g->stageSpeed, g->maxSpeedFilter, g->priceSpeed, g->speedIcon},
      {"Acc", "ACCELERATION", "acc", g->stageAcc, g->accFilter, g->priceAcc, g->accIcon},
      {"Handling", "HANDLING", "handling", g->stageHandling, g->handlingFilter, g->priceHandling, g->handlingIcon},
      {"Braking", "BRAKING", "braking", g->stageBraking, g->brakingFilter, g->priceBraking, g->brakingIcon},
      {"Nitro", "NITRO", "nitro", g->stageNitro, g->nitroFilter, g->priceNitro, g->nitroIcon},
  };
  float y = 120.0f;
  for (Row& row : rows) {
    std::string n = row.name;
    Text* name = UiKit::AddLabel(e, n + "Name", t, UiKit::kCenter, {-180, y}, {160, 40}, row.label, 18);
    name->alignment = TextAnchor::MiddleLeft;
    name->color = P::kMutedInk;
    row.stage = UiKit::AddLabel(e, "Stage" + n, t, UiKit::kCenter, {-45, y}, {100, 40}, "", 19);
    row.stage->bold = true;
    GameObject* barObject = UiKit::AddBox(e, n + "Bar", t, UiKit::kCenter, {75, y}, {124, 30});
    auto* bar = barObject->AddComponent<Slider>();
    bar->minValue = 0.0f;
    bar->maxValue = 90.0f;
    bar->interactable = false;
    row.bar = bar;
    row.price = UiKit::AddLabel(e, "Price" + n, t, UiKit::kCenter, {172, y}, {74, 40}, "", 18);
    row.price->color = UiKit::kAccentColor;
    Button* buy = UiKit::AddButton(e, n + "BuyButton", t, UiKit::kCenter, {235, y}, {56, 48}, "+", p.controllerObject,
                                   "UpgradeStages", row.argument);
    buy->GetComponent<Image>()->color = UiKit::kAccentColor;
    buy->transform()->GetChild(0)->gameObject()->GetComponent<Text>()->color = P::kDarkInk;
    row.icon = buy->gameObject();
    y -= 66.0f;
  }
  UiKit::AddLabel(e, "EngineHint", t, UiKit::kBottom, {0, 26}, {500, 30}, "Each stage raises the car on the maps.", 17)
      ->color = P::kMutedInk;
  p.ui->enginePanel = panel;
}

// The paint field: hue across, from white at the top through the full colour to black below.
std::shared_ptr<Texture> ColorSpace() {
  // Dividing by kSize - 1 below makes the first and last columns and rows hit the ends of their
  // ranges exactly; x = 191 gives h = 6, which is red again.
  constexpr int kSize = 192;
  auto texture = std::make_shared<Texture>();
  texture->name = "ColorSpace";
  texture->width = kSize;
  texture->height = kSize;
  texture->rgba.resize(static_cast<size_t>(kSize) * kSize * 4);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      // h runs round the colour circle in six steps, and each channel is a clamped ramp. At h = 0
      // the result is (1, 0, 0), red; at h = 1 it is (1, 1, 0), yellow; at h = 2 green and at h =
      // 4 blue.
      float h = static_cast<float>(x) / (kSize - 1) * 6.0f;
      float r = std::clamp(std::fabs(h - 3.0f) - 1.0f, 0.0f, 1.0f);
      float g = std::clamp(2.0f - std::fabs(h - 2.0f), 0.0f, 1.0f);
      float b = std::clamp(2.0f - std::fabs(h - 4.0f), 0.0f, 1.0f);
      float v = static_cast<float>(y) / (kSize - 1);
      float rgb[3] = {r, g, b};
      uint8_t* px = &texture->rgba[(static_cast<size_t>(y) * kSize + x) * 4];
      for (int c = 0; c < 3; ++c) {
        // The upper half blends white into the hue, the lower half fades the hue to black, and
        // both give the pure hue at v = 0.5. For a channel at 0, v = 0.25 gives 1 - 0.5 = 0.5,
        // stored as 128; a channel at 1 gives 0.5 at v = 0.75. The result stays within 0 to 1, so
        // it fits a byte.
        float out = v < 0.5f ? 1.0f + (rgb[c] - 1.0f) * (v * 2.0f) : rgb[c] * (2.0f - v * 2.0f);
        px[c] = static_cast<uint8_t>(std::lround(out * 255.0f));
      }
      px[3] = 255;
    }
  }
  return texture;
}

void BuildPaint(P& p) {
  Engine& e = p.e;
  // Drawn round the colour field, which the picker keeps at its place on the screen: 240
  // pixels square, 50 in from the right, a sixth of the height down (on 1280 x 720).
  GameObject* panel =
      UiKit::AddPanel(e, "PaintPanel", p.garageScreen, UiKit::kRight, {-170, 98}, {280, 350}, kCarPanel);
  panel->SetActive(false);
  Transform* t = panel->transform();
  auto* picker = panel->AddComponent<ColorPicker>();
  Text* title = UiKit::AddLabel(e, "PaintTitle", t, UiKit::kTop, {0, -17}, {260, 28}, picker->titleText, 20);
  title->bold = true;
  title->color = UiKit::kAccentColor;
  GameObject* field = UiKit::AddBox(e, "ColorField", t, UiKit::kTop, {0, -155}, {240, 240});
  auto* fieldImage = field->AddComponent<RawImage>();
  GameObject* swatchFrame =
      UiKit::AddPanel(e, "ColorSwatchFrame", t, UiKit::kBottomLeft, {54, 36}, {68, 46}, {0.9f, 0.9f, 0.92f, 1});
  swatchFrame->GetComponent<Image>()->cornerRadius = 8.0f;
  GameObject* swatch = UiKit::AddBox(e, "ColorSwatch", swatchFrame->transform(), UiKit::kCenter, {0, 0}, {60, 38});
  auto* swatchImage = swatch->AddComponent<RawImage>();
  GameObject* hex =
      UiKit::AddPanel(e, "ColorHexField", t, UiKit::kBottomLeft, {178, 36}, {160, 46}, {0.16f, 0.17f, 0.2f, 1});
  auto* input = hex->AddComponent<InputField>();
  input->characterLimit = 7;
  input->onEndEdit.AddPersistent(panel, "SetHexColor");

  picker->colorSpace = ColorSpace();
  picker->colorField = fieldImage;
  picker->swatch = swatchImage;
  picker->titleLabel = title;
  picker->hexField = input;
  // The body's paint receiver answers to "OnSetColor"; the picker's own default matches nothing.
  picker->colorSetFunctionName = "OnSetColor";
  p.ui->paintPanel = panel;
}

}  // namespace

void GaragePanels::RegisterWheelPreview(GarageSceneParts& parts) {
  Engine& e = parts.e;
  // Build runs each time the garage scene is built, while the prefab stays with the engine, so
  // later calls stop here.
  if (e.HasPrefab(kWheelPreview)) return;
  // The lambda captures nothing and works on the engine passed to it, because it can run long
  // after `parts` is gone.
  e.RegisterPrefab(kWheelPreview, [](Engine& en) {
    GameObject* item = en.CreateObject(kWheelPreview);
    item->AddComponent<RectTransform>()->Set(UiKit::kCenter, {0, 0}, {98, 134});
    auto* face = item->AddComponent<Image>();
    face->color = UiKit::kButtonColor;
    face->cornerRadius = 10.0f;
    item->AddComponent<Button>()->targetGraphic = face;
    item->AddComponent<WheelPreviewID>();
    // The children are named "Preview", "Highlight" and "Label". The picture is left without an
    // image and the highlight hidden, for whoever fills in the item.
    GameObject* preview = UiKit::AddBox(en, "Preview", item->transform(), UiKit::kTop, {0, -46}, {84, 84});
    preview->AddComponent<Image>();
    GameObject* highlight =
        UiKit::AddPanel(en, "Highlight", item->transform(), UiKit::kBottom, {0, 4}, {86, 6}, {1, 1, 1, 1});
    highlight->GetComponent<Image>()->cornerRadius = 3.0f;
    highlight->SetActive(false);
    Text* label = UiKit::AddLabel(en, "Label", item->transform(), UiKit::kBottom, {0, 24}, {96, 26}, "Owned", 16);
    label->color = P::kMutedInk;
    return item;
  });
  // The first registration says how to build the item; this one adds an asset carrying the same
  // name, so the template can also be loaded as a resource.
  e.resources().Add<Prefab>("", kWheelPreview, std::make_shared<Prefab>(Prefab{kWheelPreview}));
}

void GaragePanels::Build(GarageSceneParts& p) {
  RegisterWheelPreview(p);
  UIController* ui = p.ui;
  TabButton(p.e, "RimsButton", "RimsH", p.garageScreen, -150, "RIMS", p.screensObject, "ShowRims", ui->rimsHighlight);
  TabButton(p.e, "EngineButton", "EngineH", p.garageScreen, -20, "ENGINE", p.screensObject, "ShowEngine", ui->engineHighlight);
  TabButton(p.e, "PaintButton", "ColorH", p.garageScreen, 110, "PAINT", p.screensObject, "ShowPaint", ui->paintHighlight);
  BuildRims(p);
  BuildEngine(p);
  BuildPaint(p);
}

}  // namespace pl
