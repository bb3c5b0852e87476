#include "content/tracks/TrackUi.h"

#include "platform/engine/Engine.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/Toggle.h"
#include "platform/vehicle/DrivingButton.h"
#include "platform/vehicle/DrivingControls.h"
#include "shell/Leaderboard.h"

namespace pl {
namespace {

GameObject* Box(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 position, Vec2 size) {
  GameObject* go = e.CreateObject(name, parent);
  go->AddComponent<RectTransform>()->Set(anchor, position, size);
  return go;
}

Text* Caption(Engine& e, Transform* parent, const std::string& text, int fontSize) {
  GameObject* go = e.CreateObject("Text", parent);
  go->AddComponent<RectTransform>()->Stretch();
  auto* label = go->AddComponent<Text>();
  label->text = text;
  label->fontSize = fontSize;
  label->bold = true;
  return label;
}

DrivingButton* Pedal(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 position,
                     const std::string& caption) {
  GameObject* go = TrackUi::Panel(e, name, parent, anchor, position, {130, 130}, {0.1f, 0.1f, 0.12f, 0.55f});
  Caption(e, go->transform(), caption, 30);
  return go->AddComponent<DrivingButton>();
}

}  // namespace

GameObject* TrackUi::Canvas(Engine& e, const std::string& name, int sortingOrder) {
  GameObject* go = e.CreateObject(name);
  go->AddComponent<RectTransform>();
  go->AddComponent<pl::Canvas>()->sortingOrder = sortingOrder;
  go->AddComponent<GraphicRaycaster>();
  return go;
}

GameObject* TrackUi::Panel(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 position,
                           Vec2 size, Color color) {
  GameObject* go = Box(e, name, parent, anchor, position, size);
  auto* image = go->AddComponent<Image>();
  image->color = color;
  image->cornerRadius = 14.0f;
  return go;
}

Text* TrackUi::Label(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 position, Vec2 size,
                     const std::string& text, int fontSize) {
  GameObject* go = Box(e, name, parent, anchor, position, size);
  auto* label = go->AddComponent<Text>();
  label->text = text;
  label->fontSize = fontSize;
  return label;
}

Button* TrackUi::ButtonTo(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 position,
                          Vec2 size, const std::string& caption, GameObject* target, const std::string& op,
                          std::optional<std::string> arg) {
  GameObject* go = Box(e, name, parent, anchor, position, size);
  auto* face = go->AddComponent<Image>();
  face->color = kButtonColor;
  face->cornerRadius = 10.0f;
  auto* button = go->AddComponent<Button>();
  button->targetGraphic = face;
  button->onClick.AddPersistent(target, op, std::move(arg));
  Caption(e, go->transform(), caption, 24);
  return button;
}

Toggle* TrackUi::ToggleTo(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 position,
                          const std::string& caption, GameObject* target, const std::string& op) {
  GameObject* go = Box(e, name, parent, anchor, position, {260, 56});
  auto* face = go->AddComponent<Image>();
  face->color = kButtonColor;
  face->cornerRadius = 10.0f;
  auto* toggle = go->AddComponent<Toggle>();
  toggle->targetGraphic = face;
  toggle->onValueChanged.AddPersistent(target, op);
  GameObject* mark = Panel(e, "Checkmark", go->transform(), {0.0f, 0.5f}, {28, 0}, {28, 28}, kAccentColor);
  toggle->graphic = mark;
  GameObject* label = Box(e, "Label", go->transform(), {0.5f, 0.5f}, {22, 0}, {200, 56});
  auto* text = label->AddComponent<Text>();
  text->text = caption;
  text->fontSize = 22;
  return toggle;
}

void TrackUi::DrivingControls(Engine& e, Transform* canvas) {
  GameObject* go = Box(e, "DrivingControls", canvas, {0.5f, 0.5f}, {0, 0}, {1280, 720});
  go->GetComponent<RectTransform>()->Stretch();
  auto* controls = go->AddComponent<pl::DrivingControls>();
  controls->leftButton = Pedal(e, "LeftButton", go->transform(), {0.0f, 0.0f}, {100, 100}, "<");
  controls->rightButton = Pedal(e, "RightButton", go->transform(), {0.0f, 0.0f}, {250, 100}, ">");
  controls->brakeButton = Pedal(e, "BrakeButton", go->transform(), {1.0f, 0.0f}, {-250, 100}, "BRAKE");
  controls->gasButton = Pedal(e, "GasButton", go->transform(), {1.0f, 0.0f}, {-100, 100}, "GAS");
}

TrackUi::EndControls TrackUi::EndButtons(Engine& e, Transform* panel, GameObject* manager,
                                         const std::string& leaderboardId) {
  EndControls out;
  Button* twice = ButtonTo(e, "DoubleRewardsButton", panel, {0.5f, 0.0f}, {0, 200}, {300, 60}, "WATCH VIDEO: x2",
                           manager, "ShowRewardedVideo");
  out.doubleRewards = twice->gameObject();
  out.doubleRewards->SetActive(false);
  ButtonTo(e, "RaceAgainButton", panel, {0.5f, 0.0f}, {-230, 112}, {200, 64}, "RACE AGAIN", manager, "LoadScene",
           "raceagain");
  ButtonTo(e, "GarageButton", panel, {0.5f, 0.0f}, {0, 112}, {200, 64}, "GARAGE", manager, "LoadScene", "Garage");
  GameObject* poster = e.CreateObject("Leaderboard", panel);
  out.leaderboard = poster->AddComponent<Leaderboard>();
  ButtonTo(e, "LeaderboardButton", panel, {0.5f, 0.0f}, {230, 112}, {200, 64}, "LEADERBOARD", poster, "PostScore",
           leaderboardId);
  ToggleTo(e, "GraphicsToggle", panel, {0.5f, 0.0f}, {0, 40}, "HIGH GRAPHICS", manager, "ToggleGraphics");
  return out;
}

Text* TrackUi::EndRow(Engine& e, Transform* panel, float y, const std::string& caption, const std::string& name) {
  Label(e, name + "Caption", panel, {0.5f, 1.0f}, {-140, y}, {300, 44}, caption, 26);
  return Label(e, name, panel, {0.5f, 1.0f}, {160, y}, {260, 44}, "", 28);
}

void TrackUi::EventSystem(Engine& e) { e.CreateObject("EventSystem")->AddComponent<pl::EventSystem>(); }

}  // namespace pl
