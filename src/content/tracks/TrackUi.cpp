#include "content/tracks/TrackUi.h"

#include "content/common/ButtonSound.h"
#include "content/common/UiKit.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/Toggle.h"
#include "platform/vehicle/DrivingButton.h"
#include "platform/vehicle/DrivingControls.h"
#include "racing/CarRecovery.h"
#include "racing/PauseMenu.h"
#include "racing/RewardCounter.h"
#include "shell/leaderboards/Leaderboard.h"

namespace pl {
namespace {

// The button component sits on the face's own object, so the area that is drawn is the one that is
// pressed.
DrivingButton* Pedal(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 position, Vec2 size,
                     UiIcons::Glyph glyph) {
  Image* face = UiKit::AddControlFace(e, name, parent, anchor, position, size, glyph, {0.1f, 0.1f, 0.12f, 0.55f});
  return face->gameObject()->AddComponent<DrivingButton>();
}

}  // namespace

Toggle* TrackUi::ToggleTo(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 position,
                          const std::string& caption, GameObject* target, const std::string& op) {
  Image* face = UiKit::AddImage(e, name, parent, anchor, position, {260, 56}, UiKit::kButtonColor, 10.0f);
  auto* toggle = face->gameObject()->AddComponent<Toggle>();
  toggle->targetGraphic = face;
  // The operation is looked up by name, so renaming it on the target means changing the string
  // passed here.
  toggle->onValueChanged.AddPersistent(target, op);
  // The checkmark is the toggle's `graphic`, separate from the background in `targetGraphic`, so
  // it can show the on state.
  toggle->graphic =
      UiKit::AddPanel(e, "Checkmark", face->transform(), {0.0f, 0.5f}, {28, 0}, {28, 28}, UiKit::kAccentColor);
  UiKit::AddLabel(e, "Label", face->transform(), {0.5f, 0.5f}, {22, 0}, {200, 56}, caption, 22);
  return toggle;
}

void TrackUi::DrivingControls(Engine& e, Transform* canvas) {
  GameObject* go = UiKit::AddBox(e, "DrivingControls", canvas, {0.5f, 0.5f}, {0, 0}, {1280, 720});
  // Stretched over the canvas so that the corner anchors below follow the screen's real corners,
  // whatever its shape.
  go->GetComponent<RectTransform>()->Stretch();
  // The pl:: prefix is needed because inside this method the plain name means the method itself.
  auto* controls = go->AddComponent<pl::DrivingControls>();
  using G = UiIcons::Glyph;
  // Offsets count from the bottom corners. Steering buttons 130 wide and 150 apart leave a gap of
  // 20 between them, and the pedals on the right do the same.
  controls->leftButton = Pedal(e, "LeftButton", go->transform(), {0.0f, 0.0f}, {100, 100}, {130, 130}, G::ArrowLeft);
  controls->rightButton = Pedal(e, "RightButton", go->transform(), {0.0f, 0.0f}, {250, 100}, {130, 130}, G::ArrowRight);
  controls->brakeButton = Pedal(e, "BrakeButton", go->transform(), {1.0f, 0.0f}, {-250, 90}, {130, 110}, G::Brake);
  controls->gasButton = Pedal(e, "GasButton", go->transform(), {1.0f, 0.0f}, {-100, 110}, {130, 150}, G::Gas);
}

TrackUi::EndControls TrackUi::EndButtons(Engine& e, Transform* panel, GameObject* manager,
                                         const std::string& leaderboardId) {
  EndControls out;
  Button* twice = UiKit::AddButton(e, "DoubleRewardsButton", panel, {0.5f, 0.0f}, {0, 226}, {300, 60},
                                   "WATCH VIDEO: x2", manager, "ShowRewardedVideo");
  out.doubleRewards = twice->gameObject();
  out.doubleRewards->SetActive(false);
  UiKit::AddButton(e, "RaceAgainButton", panel, {0.5f, 0.0f}, {-230, 140}, {200, 64}, "RACE AGAIN", manager,
                   "LoadScene", "raceagain");
  UiKit::AddButton(e, "GarageButton", panel, {0.5f, 0.0f}, {0, 140}, {200, 64}, "GARAGE", manager, "LoadScene",
                   "Garage");
  GameObject* poster = e.CreateObject("Leaderboard", panel);
  out.leaderboard = poster->AddComponent<Leaderboard>();
  UiKit::AddButton(e, "LeaderboardButton", panel, {0.5f, 0.0f}, {230, 140}, {200, 64}, "LEADERBOARD", poster,
                   "PostScore", leaderboardId);
  ToggleTo(e, "GraphicsToggle", panel, {0.5f, 0.0f}, {0, 58}, "HIGH GRAPHICS", manager, "ToggleGraphics");
  return out;
}

PauseMenu* TrackUi::AddPause(Engine& e, Transform* hud, Vec2 anchor, Vec2 position, bool stopsTime,
                             const std::string& title) {
  GameObject* go = e.CreateObject(PauseMenu::kObjectName);
  auto* menu = go->AddComponent<PauseMenu>();
  menu->stopsTime = stopsTime;
  Image* face = UiKit::AddControlFace(e, "PauseButton", hud, anchor, position, {72, 72}, UiIcons::Glyph::Pause,
                                      {0.08f, 0.09f, 0.11f, 0.7f});
  auto* button = face->gameObject()->AddComponent<Button>();
  button->targetGraphic = face;
  button->onClick.AddPersistent(go, "Pause");
  face->gameObject()->AddComponent<ButtonSound>();
  button->onClick.AddPersistent(face->gameObject(), ButtonSound::kOperation);
  menu->pauseButton = face->gameObject();

  Transform* canvas = UiKit::AddCanvas(e, "PauseCanvas", 20)->transform();
  GameObject* panel = UiKit::AddStretched(e, "PausePanel", canvas);
  panel->AddComponent<Image>()->color = {0.02f, 0.02f, 0.03f, 0.6f};
  Image* card = UiKit::AddImage(e, "PauseCard", panel->transform(), UiKit::kCenter, {0, 0}, {420, 420}, UiKit::kPanelColor);
  Transform* c = card->transform();
  Text* heading = UiKit::AddLabel(e, "PauseTitle", c, UiKit::kTop, {0, -50}, {380, 56}, "PAUSED", 38);
  heading->bold = true;
  heading->color = UiKit::kAccentColor;
  UiKit::AddLabel(e, "TrackTitle", c, UiKit::kTop, {0, -96}, {380, 32}, title, 20);
  UiKit::AddButton(e, "ResumeButton", c, UiKit::kTop, {0, -170}, {300, 64}, "RESUME", go, "Resume");
  UiKit::AddButton(e, "PauseRestartButton", c, UiKit::kTop, {0, -250}, {300, 64}, "RESTART", go, "Restart");
  UiKit::AddButton(e, "PauseGarageButton", c, UiKit::kTop, {0, -330}, {300, 64}, "GARAGE", go, "Garage");
  menu->panel = panel;
  panel->SetActive(false);
  return menu;
}

CarRecovery* TrackUi::AddRecovery(Engine& e, Transform* hud, Vec2 anchor, Vec2 position) {
  GameObject* go = e.CreateObject(CarRecovery::kObjectName);
  auto* recovery = go->AddComponent<CarRecovery>();
  Image* face = UiKit::AddImage(e, "ResetButton", hud, anchor, position, {132, 60}, {0.08f, 0.09f, 0.11f, 0.7f}, 12.0f);
  auto* button = face->gameObject()->AddComponent<Button>();
  button->targetGraphic = face;
  button->onClick.AddPersistent(go, "Reset");
  face->gameObject()->AddComponent<ButtonSound>();
  button->onClick.AddPersistent(face->gameObject(), ButtonSound::kOperation);
  UiKit::AddIcon(e, "Icon", face->transform(), {0.0f, 0.5f}, {32, 0}, {40, 40}, UiIcons::Glyph::Reset);
  UiKit::AddLabel(e, "Label", face->transform(), {0.0f, 0.5f}, {88, 0}, {80, 40}, "RESET", 20)->bold = true;
  return recovery;
}

GameObject* TrackUi::Plate(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 position,
                           Vec2 size) {
  return UiKit::AddImage(e, name, parent, anchor, position, size, {0.05f, 0.06f, 0.08f, 0.62f}, 12.0f)->gameObject();
}

Text* TrackUi::EndRow(Engine& e, Transform* panel, float y, const std::string& caption, const std::string& name,
                      bool counted) {
  UiKit::AddLabel(e, name + "Caption", panel, {0.5f, 1.0f}, {-140, y}, {300, 44}, caption, 26);
  Text* value = UiKit::AddLabel(e, name, panel, {0.5f, 1.0f}, {160, y}, {260, 44}, "", 28);
  if (counted) value->gameObject()->AddComponent<RewardCounter>();
  return value;
}

Transform* TrackUi::EndPanel(Engine& e, const std::string& name, Vec2 size, const std::string& title,
                             GameObject** panel) {
  Transform* canvas = UiKit::AddCanvas(e, "EndCanvas", 10)->transform();
  GameObject* cover = UiKit::AddStretched(e, name, canvas);
  cover->AddComponent<Image>()->color = {0.02f, 0.02f, 0.03f, 0.55f};
  Transform* card = UiKit::AddImage(e, "EndCard", cover->transform(), UiKit::kCenter, {0, 0}, size, UiKit::kPanelColor)
                        ->transform();
  Text* heading = UiKit::AddLabel(e, "EndTitle", card, UiKit::kTop, {0, -46}, {size.x - 80.0f, 56}, title, 36);
  heading->bold = true;
  heading->color = UiKit::kAccentColor;
  cover->SetActive(false);
  *panel = cover;
  return card;
}

}  // namespace pl
