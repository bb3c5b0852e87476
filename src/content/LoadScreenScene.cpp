#include "content/LoadScreenScene.h"

#include "ads/AdsScenes.h"
#include "ads/NativeAdLoading.h"
#include "content/common/UiKit.h"
#include "platform/engine/Engine.h"
#include "platform/engine/graphics/Camera.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Text.h"
#include "shell/loading/PressAnyKeyToContinue.h"
#include "shell/loading/ProgressBar.h"
#include "shell/loading/TransitionLoader.h"

namespace pl {
namespace {

const Vec2 kCenter{0.5f, 0.5f};
const Vec2 kBottom{0.5f, 0.0f};

Transform* BuildBackdrop(Engine& e) {
  GameObject* camera = e.CreateObject("Main Camera");
  camera->tag = "MainCamera";
  auto* lens = camera->AddComponent<Camera>();
  lens->clearToSky = false;
  lens->backgroundColor = {0.05f, 0.06f, 0.08f, 1};
  Transform* canvas = UiKit::AddCanvas(e, "Canvas")->transform();
  // Matches the camera's clear colour, so screen areas outside this 1280 x 720 panel show no seam.
  UiKit::AddPanel(e, "Background", canvas, kCenter, {0, 0}, {1280, 720}, {0.05f, 0.06f, 0.08f, 1});
  return canvas;
}

void BuildProgressBar(Engine& e, Transform* canvas) {
  GameObject* bar = UiKit::AddPanel(e, "ProgressBar", canvas, kBottom, {0, 80}, {720, 24}, {0.2f, 0.21f, 0.25f, 1});
  auto* slider = bar->AddComponent<Slider>();
  slider->minValue = 0.0f;
  slider->maxValue = 100.0f;
  slider->wholeNumbers = true;
  // The bar only displays progress, so the player must not be able to drag it.
  slider->interactable = false;
  bar->AddComponent<ProgressBar>();
}

}  // namespace

void LoadScreenScene::Build(Engine& e) {
  Transform* canvas = BuildBackdrop(e);
  UiKit::AddLabel(e, "LoadingText", canvas, kBottom, {0, 130}, {600, 56}, "LOADING...", 34);
  NativeAdLoading* ad = BuildNativeAdPanel(e, canvas, true);
  // The ad is held on screen before a load that waits for it goes on; without a loader there
  // is no such load to release.
  ad->adHeld.AddListener([] {
    if (auto* loader = engine().FindObjectOfType<TransitionLoader>(true)) loader->ActivateScene();
  });
  BuildProgressBar(e, canvas);
  UiKit::AddEventSystem(e);
}

void LoadScreenScene::BuildPressToContinue(Engine& e) {
  Transform* canvas = BuildBackdrop(e);
  Text* prompt = UiKit::AddLabel(e, "PressAnyKey", canvas, kBottom, {0, 130}, {700, 56}, "PRESS ANY KEY TO CONTINUE", 30);
  prompt->gameObject()->AddComponent<PressAnyKeyToContinue>();
  BuildProgressBar(e, canvas);
  UiKit::AddEventSystem(e);
}

}  // namespace pl
