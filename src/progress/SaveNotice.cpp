/*
 * Shows a banner for as long as the settings store reports a problem. Install builds a lasting
 * canvas with a panel and a label and hands both to the component. Update then polls the store
 * every frame and touches the UI only when the reported text changes.
 */
#include "progress/SaveNotice.h"

#include "platform/engine/Engine.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "platform/store/SettingsStore.h"

namespace pl {

SaveNotice* SaveNotice::Install(Engine& engine) {
  GameObject* canvas = engine.CreateObject("SaveNoticeCanvas");
  canvas->AddComponent<RectTransform>();
  // Over the game's screens and dialogs; it takes no touches.
  canvas->AddComponent<Canvas>()->sortingOrder = 100;
  engine.DontDestroyOnLoad(canvas);
  GameObject* panel = CreateUiObject(engine, kObjectName, canvas->transform(), {0.5f, 1.0f}, {0, -110}, {900, 64});
  auto* back = panel->AddComponent<Image>();
  back->color = {0.55f, 0.08f, 0.06f, 0.94f};
  back->raycastTarget = false;
  GameObject* text = CreateUiObject(engine, "SaveNoticeText", panel->transform(), {0.5f, 0.5f}, {0, 0}, {880, 60});
  auto* label = text->AddComponent<Text>();
  label->fontSize = 20;
  label->color = {1, 1, 1, 1};
  label->raycastTarget = false;
  // Only the panel is hidden. The component sits on the canvas, so its Update keeps running and
  // can show the panel again.
  panel->SetActive(false);
  auto* notice = canvas->AddComponent<SaveNotice>();
  notice->panel_ = panel;
  notice->label_ = label;
  return notice;
}

std::string SaveNotice::Message(const std::string& problem) {
  // "the disk is full" contains "full" and gets the disk space advice; any other text points to
  // the data folder.
  bool full = problem.find("full") != std::string::npos;
  return "Progress is not being saved: " + problem + ". " +
         (full ? "Free some disk space" : "Check the data folder") + "; the game keeps trying.";
}

void SaveNotice::Update() {
  const SettingsStore* store = engine().Service<SettingsStore>();
  std::string problem = store ? store->SaveProblem() : std::string();
  // shown_ starts empty, which matches the hidden panel; a missing store also counts as no
  // problem.
  if (problem == shown_) return;
  shown_ = problem;
  if (Text* label = label_.get()) label->text = problem.empty() ? "" : Message(problem);
  if (GameObject* panel = panel_.get()) panel->SetActive(!problem.empty());
}

}  // namespace pl
