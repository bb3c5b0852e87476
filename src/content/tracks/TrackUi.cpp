/*
 * Builds the race screen's interface from UiKit parts: driving buttons, toggles, and the buttons
 * and result rows of the end panel. Buttons and toggles are tied to a target object and an
 * operation name, so the race manager passed in must handle the names used here. What a race
 * changes later, such as the value texts and the rewards button, is returned to the caller.
 */
#include "content/tracks/TrackUi.h"

#include "content/common/UiKit.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/Toggle.h"
#include "platform/vehicle/DrivingButton.h"
#include "platform/vehicle/DrivingControls.h"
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
  Button* twice = UiKit::AddButton(e, "DoubleRewardsButton", panel, {0.5f, 0.0f}, {0, 200}, {300, 60},
                                   "WATCH VIDEO: x2", manager, "ShowRewardedVideo");
  out.doubleRewards = twice->gameObject();
  // Starts hidden; the caller turns it on through the returned pointer when the offer applies.
  out.doubleRewards->SetActive(false);
  UiKit::AddButton(e, "RaceAgainButton", panel, {0.5f, 0.0f}, {-230, 112}, {200, 64}, "RACE AGAIN", manager,
                   "LoadScene", "raceagain");
  UiKit::AddButton(e, "GarageButton", panel, {0.5f, 0.0f}, {0, 112}, {200, 64}, "GARAGE", manager, "LoadScene",
                   "Garage");
  // Created before its button because the button calls PostScore on this object rather than on the
  // manager.
  GameObject* poster = e.CreateObject("Leaderboard", panel);
  out.leaderboard = poster->AddComponent<Leaderboard>();
  UiKit::AddButton(e, "LeaderboardButton", panel, {0.5f, 0.0f}, {230, 112}, {200, 64}, "LEADERBOARD", poster,
                   "PostScore", leaderboardId);
  ToggleTo(e, "GraphicsToggle", panel, {0.5f, 0.0f}, {0, 40}, "HIGH GRAPHICS", manager, "ToggleGraphics");
  return out;
}

// The value starts empty and is returned for the caller to fill in. The anchor is the panel's top
// edge, so rows further down need a more negative y.
Text* TrackUi::EndRow(Engine& e, Transform* panel, float y, const std::string& caption, const std::string& name) {
  UiKit::AddLabel(e, name + "Caption", panel, {0.5f, 1.0f}, {-140, y}, {300, 44}, caption, 26);
  return UiKit::AddLabel(e, name, panel, {0.5f, 1.0f}, {160, y}, {260, 44}, "", 28);
}

}  // namespace pl
