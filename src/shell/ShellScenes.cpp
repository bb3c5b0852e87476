#include "shell/ShellScenes.h"

#include "platform/engine/Engine.h"
#include "platform/engine/graphics/Camera.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/Texture.h"
#include "shell/cross_promotion/CrossPromotion.h"
#include "shell/diagnostics/FPS.h"

namespace pl {
namespace {

Image* AddImage(GameObject* go, Color color) {
  auto* image = go->AddComponent<Image>();
  image->color = color;
  return image;
}

Text* AddLabel(Engine& engine, const char* name, Transform* parent, const std::string& text, int fontSize) {
  GameObject* go = engine.CreateObject(name, parent);
  go->AddComponent<RectTransform>()->Stretch();
  auto* label = go->AddComponent<Text>();
  label->text = text;
  label->fontSize = fontSize;
  label->bold = true;
  return label;
}

// The click is stored as a target object and a handler name, so `op` must match a name bound by a
// behaviour on `target`. A misspelt name still compiles.
Button* AddButton(Engine& engine, const char* name, Transform* parent, Vec2 anchor, Vec2 position, Vec2 size,
                  GameObject* target, const char* op, const char* label) {
  GameObject* go = CreateUiObject(engine, name, parent, anchor, position, size);
  Image* face = AddImage(go, {0.12f, 0.12f, 0.14f, 0.92f});
  face->cornerRadius = 10.0f;
  auto* button = go->AddComponent<Button>();
  button->targetGraphic = face;
  button->onClick.AddPersistent(target, op);
  AddLabel(engine, "Text", go->transform(), label, 26);
  return button;
}

// What the background shows until the downloaded picture arrives.
std::shared_ptr<Sprite> PlaceholderPicture() {
  auto texture = std::make_shared<Texture>();
  texture->name = "CrossPromotionPlaceholder";
  texture->width = 1;
  texture->height = 1;
  // A single opaque pixel: four RGBA bytes for the 1 by 1 size set above.
  texture->rgba = {38, 40, 46, 255};
  texture->version = 1;
  auto sprite = std::make_shared<Sprite>();
  sprite->name = texture->name;
  sprite->texture = std::move(texture);
  return sprite;
}

}  // namespace

void LoadShellAssets(Engine& engine, const std::filesystem::path& dataFolder) {
  // Load returns the initial values when the file cannot be read, so an asset is added either way.
  auto db = std::make_shared<CrossPromotionCatalogue>(
      CrossPromotionCatalogue::Load(dataFolder / "cross-promotion.json"));
  // The folder and name given here together form kCrossPromotionDatabaseAsset; change them only
  // along with that constant, or the panel's lookup misses.
  engine.resources().Add<CrossPromotionCatalogue>("Shell", "CrossPromotion_Database", std::move(db));
}

CrossPromotion* BuildCrossPromotionPanel(Engine& engine, Transform* canvas) {
  const Vec2 center{0.5f, 0.5f};
  GameObject* owner = engine.CreateObject("CrossPromotion", canvas);
  owner->AddComponent<RectTransform>()->Stretch();
  auto* promotion = owner->AddComponent<CrossPromotion>();
  promotion->catalogue = engine.resources().Load<CrossPromotionCatalogue>(kCrossPromotionDatabaseAsset);
  if (!promotion->catalogue)
    promotion->catalogue = std::make_shared<CrossPromotionCatalogue>();

  GameObject* panel = CreateUiObject(engine, "Panel_CrossPromotion", owner->transform(), center, {0, 0}, {1280, 720});
  AddImage(panel, {0.0f, 0.0f, 0.0f, 0.6f});

  GameObject* frame = CreateUiObject(engine, "Image_Frame", panel->transform(), center, {0, 0}, {760, 448});
  Image* frameImage = AddImage(frame, {1, 1, 1, 1});
  frameImage->cornerRadius = 16.0f;

  GameObject* background = CreateUiObject(engine, "Image_Background", panel->transform(), center, {0, 0}, {740, 428});
  Image* backgroundImage = AddImage(background, {1, 1, 1, 1});
  backgroundImage->sprite = PlaceholderPicture();

  GameObject* tag = CreateUiObject(engine, "Image_Tag", background->transform(), {1, 1}, {-90, -36}, {160, 56});
  Image* tagImage = AddImage(tag, {1, 1, 1, 1});
  tagImage->cornerRadius = 12.0f;
  Text* corner = AddLabel(engine, "Text_Corner", tag->transform(), "", 28);

  AddButton(engine, "Button_Store", panel->transform(), center, {0, -270}, {300, 72}, owner, "OpenPlatformStore",
            "PLAY");
  AddButton(engine, "Button_Close", panel->transform(), center, {390, 244}, {64, 64}, owner, "CloseCrossPromotion",
            "X");

  // Hidden until a promoted game is ready to show.
  panel->SetActive(false);
  promotion->panelObject = panel;
  promotion->backgroundImage = backgroundImage;
  promotion->cornerText = corner;
  promotion->tagImage = tagImage;
  promotion->frameImage = frameImage;
  return promotion;
}

void RegisterShellScenes(Engine& engine) {
  // The builder captures nothing and uses the engine it is given, so the stored function holds no
  // reference to this call's argument.
  engine.scenes().Register("CrossPromotion", [](Engine& e) {
    GameObject* camera = e.CreateObject("Main Camera");
    camera->tag = "MainCamera";
    camera->AddComponent<Camera>();

    GameObject* canvas = e.CreateObject("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<GraphicRaycaster>();
    BuildCrossPromotionPanel(e, canvas->transform());

    e.CreateObject("EventSystem")->AddComponent<EventSystem>();
  });
}

// Each call creates another overlay, and none goes away with a scene change, so call it once per
// run.
GameObject* AddFpsOverlay(Engine& engine) {
  GameObject* go = engine.CreateObject("FPS");
  go->AddComponent<FPS>();
  engine.DontDestroyOnLoad(go);
  return go;
}

}  // namespace pl
