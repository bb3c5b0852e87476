#pragma once

#include <string>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Color.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"

namespace pl {

class WheelsGarageController;

// The wheel shop's strip: five wheel sets a page (the last page the sets left), each an item made from the template
// "WheelPreview" (a button; child 0 holds the preview image, child 1 a highlight, child 2 a
// label). Tapping an item fits that set on the shown car as a preview; the action button then
// buys or installs it. Items are rebuilt from the store on every tap, action and page change.
class WheelsPreview : public Behaviour {
  PL_BEHAVIOUR(WheelsPreview)
 public:
  // The action button: child 0 its text, child 1 a marker shown only while it offers to buy.
  Ref<GameObject> wheelsButton;
  float offset = 105.0f;
  float startPoint = -280.0f;
  int startIndex = 0;
  int endIndex = 5;
  int wheelsPerSet = 5;
  int wheelSetCount = 30;
  // The set last tapped; -1 none.
  int selectedButNotMounted = -1;
  // 0 buy, 1 install, 2 nothing chosen yet.
  int currentAction = 2;
  std::vector<Ref<GameObject>> wheelSets;

  static void Bind(Registry& r);

  void Start() override;

  void SlideLeft();
  void SlideRight();
  // The items' click handler: the tapped item is the event system's selected object.
  void SelectWheel();
  // The action button.
  void BuyWheel();
  // Builds the items of ids first .. last - 1 that exist.
  void LoadWheelsPreview(int startIndex, int endIndex);

  // "WheelsPreview/wheel_" + (id + 1) with at least two digits: "wheel_09" for 8, "wheel_10" for 9.
  static std::string PreviewPictureName(int wheelSetId);
  // Taps item `wheelSetId` of the page as a player would (the automation's way in).
  void TapWheel(int wheelSetId);

  static constexpr float kStartPoint = -280.0f;
  static constexpr int kPageStep = 5;
  static constexpr Color kInstalledHighlight{1.0f, 131.0f / 255.0f, 131.0f / 255.0f, 1.0f};
  static constexpr Color kInstalledLabel{1.0f, 0.8f, 0.8f, 1.0f};
  static constexpr Color kBuyGreen{0.0f, 1.0f, 0.0f, 1.0f};
  static constexpr Color kButtonInstalled{1.0f, 0.66666f, 0.66666f, 1.0f};
  static constexpr Color kButtonInstall{1.0f, 1.0f, 1.0f, 1.0f};
  static constexpr Color kButtonBuy{0.0f, 1.0f, 97.0f / 255.0f, 1.0f};

 private:
  void SetButtonInfo(Color color, const std::string& text);
  void Rebuild();
  static WheelsGarageController* ShownCar();
  static int InstalledSetOf(WheelsGarageController* car);
  void Tapped(GameObject* item);

  // The item last tapped, for a scene without an event system.
  Ref<GameObject> tapped_;
};

}  // namespace pl
