/*
 * Loads the ad settings into the engine's resources and builds the native-ad panel object by
 * object in code. BuildNativeAdPanel creates the owner, then the panel with its elements, and
 * attaches the NativeAdLoading behaviour near the end, when there are objects to point its
 * references at. The behaviour sits on the owner, the parent of the panel it hides and shows, so
 * switching the panel off leaves the behaviour's own object on.
 */
#include "ads/AdsScenes.h"

#include "ads/AdsManager.h"
#include "ads/NativeAdLoading.h"
#include "ads/AdsSettings.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"

namespace pl {
namespace {

Text* AddLabel(GameObject* go, int fontSize, bool bold, TextAnchor alignment) {
  auto* text = go->AddComponent<Text>();
  text->fontSize = fontSize;
  text->bold = bold;
  text->alignment = alignment;
  text->color = {0.1f, 0.1f, 0.12f, 1.0f};
  return text;
}

}  // namespace

// A missing or malformed file still gives a settings object, one without floors, so the resource
// is registered in that case too.
void LoadAdsAssets(Engine& engine, const std::filesystem::path& dataFolder) {
  auto settings = std::make_shared<AdsSettings>(AdsSettings::Load(dataFolder / "AdSettings.json"));
  engine.resources().Add<AdsSettings>("Ads", "AdSettings", std::move(settings));
}

NativeAdLoading* BuildNativeAdPanel(Engine& engine, Transform* canvas, bool isLoadingScreen) {
  // One batch, so the behaviour wakes with its fields set, as a loaded scene's would.
  engine.BeginBatch();
  const Vec2 center{0.5f, 0.5f};
  GameObject* owner = engine.CreateObject("NativeAdLoading", canvas);
  owner->AddComponent<RectTransform>()->Stretch();

  GameObject* panel = CreateUiObject(engine, "AdNativePanel", owner->transform(), center, {0, -60}, {900, 260});
  auto* background = panel->AddComponent<Image>();
  background->color = {0.96f, 0.96f, 0.94f, 1.0f};
  background->cornerRadius = 12.0f;

  GameObject* icon = CreateUiObject(engine, "AdIcon", panel->transform(), {0.0f, 0.5f}, {130, 0}, {200, 200});
  GameObject* choices = CreateUiObject(engine, "AdChoices", panel->transform(), {1.0f, 1.0f}, {-22, -22}, {32, 32});
  GameObject* headline = CreateUiObject(engine, "AdHeadline", panel->transform(), center, {90, 60}, {560, 60});
  GameObject* advertiser = CreateUiObject(engine, "AdAdvertiser", panel->transform(), center, {90, 0}, {560, 40});
  GameObject* cta = CreateUiObject(engine, "AdCallToAction", panel->transform(), center, {250, -80}, {240, 64});
  auto* ctaFace = cta->AddComponent<Image>();
  ctaFace->color = {0.16f, 0.47f, 0.95f, 1.0f};
  ctaFace->cornerRadius = 10.0f;
  GameObject* ctaLabel = engine.CreateObject("Text", cta->transform());
  // The behaviour's adCallToAction points at the Text on this child, so the object registered with
  // the SDK for the call to action is this label, not the coloured face. Stretching makes it
  // follow the face's size.
  ctaLabel->AddComponent<RectTransform>()->Stretch();

  auto* loading = owner->AddComponent<NativeAdLoading>();
  loading->isLoadingScreen = isLoadingScreen;
  loading->adNativePanel = panel;
  loading->adIcon = icon->AddComponent<RawImage>();
  loading->adChoices = choices->AddComponent<RawImage>();
  loading->adHeadline = AddLabel(headline, 34, true, TextAnchor::MiddleLeft);
  loading->adAdvertiser = AddLabel(advertiser, 24, false, TextAnchor::MiddleLeft);
  Text* ctaText = AddLabel(ctaLabel, 28, true, TextAnchor::MiddleCenter);
  // Replaces the near-black colour set by AddLabel, which would read poorly on the blue face.
  ctaText->color = {1, 1, 1, 1};
  loading->adCallToAction = ctaText;
  // Closes the batch opened at the top; an early return added in between would have to close it as
  // well.
  engine.EndBatch();
  return loading;
}

}  // namespace pl
