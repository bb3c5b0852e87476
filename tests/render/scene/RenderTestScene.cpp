#include "render/scene/RenderTestScene.h"

#include "content/models/GarageEnvironment.h"
#include "content/models/ModelIcons.h"
#include "render/scene/RenderTestCars.h"
#include "render/scene/RenderTestController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/graphics/Camera.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/Toggle.h"

namespace pl {
namespace {

const Color kPanel{0.07f, 0.08f, 0.1f, 0.86f};
const Color kButton{0.16f, 0.17f, 0.21f, 0.96f};
const Color kAccent{0.95f, 0.62f, 0.1f, 1.0f};

GameObject* Box(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 pos, Vec2 size) {
  return CreateUiObject(e, name, parent, anchor, pos, size);
}

Image* Panel(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 pos, Vec2 size, Color c,
             float radius = 16.0f) {
  auto* img = Box(e, name, parent, anchor, pos, size)->AddComponent<Image>();
  img->color = c;
  img->cornerRadius = radius;
  return img;
}

Text* Label(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 pos, Vec2 size,
            const std::string& text, int fontSize, TextAnchor align = TextAnchor::MiddleLeft, bool bold = false) {
  auto* t = Box(e, name, parent, anchor, pos, size)->AddComponent<Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->alignment = align;
  t->bold = bold;
  return t;
}

Button* MakeButton(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 pos, Vec2 size,
                   const std::string& caption, GameObject* target, const std::string& op) {
  Image* face = Panel(e, name, parent, anchor, pos, size, kButton, 12.0f);
  auto* b = face->gameObject()->AddComponent<Button>();
  b->targetGraphic = face;
  b->onClick.AddPersistent(target, op);
  GameObject* text = e.CreateObject("Text", face->transform());
  text->AddComponent<RectTransform>()->Stretch();
  auto* t = text->AddComponent<Text>();
  t->text = caption;
  t->fontSize = 24;
  t->bold = true;
  return b;
}

void BuildUi(Engine& e, GameObject* controller, RenderTestController* ctl, std::shared_ptr<Texture> mapTexture) {
  GameObject* canvasObject = e.CreateObject("Canvas");
  canvasObject->AddComponent<RectTransform>();
  canvasObject->AddComponent<Canvas>();
  canvasObject->AddComponent<GraphicRaycaster>();
  Transform* canvas = canvasObject->transform();

  // Title card.
  Image* card = Panel(e, "TitlePanel", canvas, {0, 1}, {190, -70}, {340, 104}, kPanel);
  Label(e, "Title", card->transform(), {0.5f, 0.5f}, {0, 18}, {300, 40}, "PITLANE GARAGE", 30, TextAnchor::MiddleLeft, true)
      ->color = kAccent;
  ctl->carLabel = Label(e, "CarName", card->transform(), {0.5f, 0.5f}, {0, -22}, {300, 34}, "", 22);

  // Arrows on either side of the car.
  MakeButton(e, "PreviousCar", canvas, {0, 0.5f}, {70, 0}, {84, 84}, "<", controller, "PreviousCar");
  MakeButton(e, "NextCar", canvas, {1, 0.5f}, {-70, 0}, {84, 84}, ">", controller, "NextCar");

  // A settings card with the other controls.
  Image* settings = Panel(e, "SettingsPanel", canvas, {0, 0}, {200, 150}, {360, 230}, kPanel);
  Transform* s = settings->transform();
  Label(e, "SettingsTitle", s, {0.5f, 1}, {0, -30}, {320, 36}, "SETTINGS", 24, TextAnchor::MiddleLeft, true);
  Label(e, "VolumeLabel", s, {0.5f, 1}, {-95, -76}, {130, 30}, "Volume", 20);
  GameObject* slider = Box(e, "Volume", s, {0.5f, 1}, {60, -76}, {180, 34});
  slider->AddComponent<Slider>()->SetValueWithoutNotify(0.7f);
  Label(e, "ShadowsLabel", s, {0.5f, 1}, {-95, -122}, {130, 30}, "Shadows", 20);
  GameObject* toggle = Box(e, "Shadows", s, {0.5f, 1}, {-8, -122}, {34, 34});
  toggle->AddComponent<Toggle>();
  Image* field = Panel(e, "PlayerName", s, {0.5f, 1}, {0, -180}, {320, 50}, {0.93f, 0.94f, 0.96f, 1}, 10.0f);
  auto* input = field->gameObject()->AddComponent<InputField>();
  input->targetGraphic = field;
  input->characterLimit = 16;
  Text* placeholder = Label(e, "Placeholder", field->transform(), {0.5f, 0.5f}, {0, 0}, {290, 40}, "Player name", 22);
  placeholder->color = {0.45f, 0.46f, 0.5f, 1};

  // Price card with the buy button.
  Image* price = Panel(e, "PricePanel", canvas, {0.5f, 0}, {-60, 80}, {420, 110}, kPanel);
  Label(e, "Price", price->transform(), {0, 0.5f}, {120, 14}, {220, 40}, "25 000", 34, TextAnchor::MiddleLeft, true);
  Label(e, "Stats", price->transform(), {0, 0.5f}, {120, -24}, {220, 30}, "310 km/h   560 HP", 18)->color = {0.75f, 0.77f, 0.82f, 1};
  Button* buy = MakeButton(e, "BuyButton", price->transform(), {1, 0.5f}, {-84, 0}, {140, 64}, "BUY", controller, "NextCar");
  buy->targetGraphic->color = kAccent;
  buy->gameObject()->GetComponentInChildren<Text>()->color = {0.1f, 0.07f, 0.02f, 1};

  // Icons and wheel previews drawn from the models.
  Image* strip = Panel(e, "IconStrip", canvas, {1, 1}, {-330, -70}, {620, 110}, kPanel);
  auto icons = e.resources().LoadAll<Sprite>("CarsIcons");
  for (int i = 0; i < 4 && i < static_cast<int>(icons.size()); ++i) {
    auto* img = Box(e, "CarIcon", strip->transform(), {0, 0.5f}, {72.0f + i * 118.0f, 0}, {112, 70})->AddComponent<Image>();
    img->sprite = icons[i];
  }
  auto wheels = e.resources().LoadAll<Sprite>("WheelsPreview");
  Image* wstrip = Panel(e, "WheelStrip", canvas, {1, 0}, {-210, 80}, {380, 110}, kPanel);
  for (int i = 0; i < 4 && i < static_cast<int>(wheels.size()); ++i) {
    auto* img = Box(e, "WheelIcon", wstrip->transform(), {0, 0.5f}, {55.0f + i * 90.0f, 0}, {84, 84})->AddComponent<Image>();
    img->sprite = wheels[i * 5];
  }

  // The map: a top-down camera's picture.
  Image* frame = Panel(e, "MapFrame", canvas, {1, 0.5f}, {-220, 130}, {176, 176}, kPanel, 12.0f);
  auto* map = Box(e, "Map", frame->transform(), {0.5f, 0.5f}, {0, 0}, {160, 160})->AddComponent<RawImage>();
  map->texture = std::move(mapTexture);
}

void Build(Engine& e) {
  if (!e.resources().Load<Sprite>("CarsIcons/0")) {
    for (int i = 0; i < RenderTestCars::Count(); ++i) {
      const auto& car = RenderTestCars::Get(i);
      ModelIcons::AddCarIcon(e, i, car.shape, car.paint, car.wheels);
    }
    for (int i = 0; i < WheelStyle::kPresetCount; ++i)
      ModelIcons::AddWheelPreview(e, i, WheelStyle::Preset(i, {0.8f, 0.8f, 0.83f, 1}));
  }

  GarageParts parts = GarageEnvironment::Build(e);
  GameObject* cam = e.CreateObject("Main Camera");
  cam->tag = "MainCamera";
  auto* camera = cam->AddComponent<Camera>();
  camera->clearToSky = parts.clearToSky;
  camera->backgroundColor = parts.background;
  cam->transform()->localPosition = parts.cameraPosition;
  cam->transform()->LookAt(parts.cameraTarget);

  auto mapTexture = std::make_shared<Texture>();
  mapTexture->name = "MapTexture";
  mapTexture->width = mapTexture->height = 256;
  mapTexture->renderTarget = true;
  GameObject* mapCam = e.CreateObject("Map Camera");
  auto* mc = mapCam->AddComponent<Camera>();
  mc->orthographic = true;
  mc->orthographicSize = -4.0f;
  mc->clearToSky = false;
  mc->backgroundColor = {0.1f, 0.11f, 0.13f, 1};
  mc->targetTexture = mapTexture;
  mc->depth = -1.0f;
  mapCam->transform()->localPosition = {0, 5.5f, 0};
  mapCam->transform()->SetLocalEulerAngles({90, 0, 0});

  GameObject* controller = e.CreateObject("RenderTestController");
  auto* ctl = controller->AddComponent<RenderTestController>();
  ctl->turntable = parts.turntable;

  GameObject* events = e.CreateObject("EventSystem");
  events->AddComponent<EventSystem>();
  BuildUi(e, controller, ctl, mapTexture);
}

// Every car icon and wheel preview in a grid.
void BuildIcons(Engine& e) {
  GameObject* cam = e.CreateObject("Main Camera");
  cam->tag = "MainCamera";
  auto* camera = cam->AddComponent<Camera>();
  camera->clearToSky = false;
  camera->backgroundColor = {0.12f, 0.13f, 0.16f, 1};
  GameObject* canvasObject = e.CreateObject("Canvas");
  canvasObject->AddComponent<RectTransform>();
  canvasObject->AddComponent<Canvas>();
  Transform* canvas = canvasObject->transform();
  auto cars = e.resources().LoadAll<Sprite>("CarsIcons");
  for (size_t i = 0; i < cars.size(); ++i) {
    float x = 64.0f + static_cast<float>(i % 10) * 126.0f, y = -40.0f - static_cast<float>(i / 10) * 80.0f;
    auto* img = Box(e, "CarIcon", canvas, {0, 1}, {x, y}, {120, 75})->AddComponent<Image>();
    img->sprite = cars[i];
  }
  auto wheels = e.resources().LoadAll<Sprite>("WheelsPreview");
  for (size_t i = 0; i < wheels.size(); ++i) {
    float x = 42.0f + static_cast<float>(i % 15) * 84.0f, y = 130.0f - static_cast<float>(i / 15) * 84.0f;
    auto* img = Box(e, "WheelIcon", canvas, {0, 0}, {x, y}, {80, 80})->AddComponent<Image>();
    img->sprite = wheels[i];
  }
}

}  // namespace

void RenderTestScene::Register(Engine& engine) {
  engine.scenes().Register("RenderTest", Build);
  engine.scenes().Register("RenderTestIcons", BuildIcons);
}

}  // namespace pl
