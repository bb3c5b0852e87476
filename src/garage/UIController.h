#pragma once

#include <string>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"

namespace pl {

class CameraRotate;
class GarageController;

// The garage screens: the three car panels (rims, engine, paint) with their highlighted
// buttons, the car arrows, the screens (canvases) and the top banner, the modal panels'
// toggles, exit, links and the achievements screen.
class UIController : public Behaviour {
  PL_BEHAVIOUR(UIController)
 public:
  Ref<GameObject> exitNotification;
  // The rims (wheel shop), engine (tuning) and paint panels, and their buttons' highlights.
  Ref<GameObject> rimsPanel, enginePanel, paintPanel;
  Ref<GameObject> rimsHighlight, engineHighlight, paintHighlight;
  // The garage screens by screen id; screen 2 shows the top banner instead of the balance.
  std::vector<Ref<GameObject>> canvas;
  Ref<CameraRotate> camera;
  Ref<GarageController> garageController;
  Ref<GameObject> dailyBonus;
  Ref<GameObject> iapPanel;
  Ref<GameObject> noMoney;
  Ref<GameObject> termAndGdprModal;
  Ref<GameObject> settingsPanel;
  Ref<GameObject> theMoneyHolder;
  Ref<GameObject> moneyButton;
  Ref<GameObject> leftArrow, rightArrow;
  // The car's name, price and map buttons under it; hidden with the arrows while a panel that
  // takes their place is open.
  Ref<GameObject> carBar;

  static void Bind(Registry& r);

  // Each opens its panel (closing the other two, hiding the car arrows) or closes it.
  void ShowRims();
  void ShowEngine();
  // While the paint panel is open swipes do not turn the turntable.
  void ShowPaint();
  void ShowCanvas(int canvas_id);

  // Each toggles its panel: shown becomes hidden and hidden becomes shown.
  void ShowExitNotification();
  void ShowDaily();
  void ShowIAP();
  void ShowNoMoney();
  void ShowTos();
  void ShowHideSettings();

  void ExitGame();
  // Opens `url` with the system's handler for web addresses.
  void OpenUrl(std::string url);
  // Shows the game service's achievements screen while the player is signed in.
  void OpenAchievements();
  // Bound handlers with no effect.
  void ToggleAdsChanged(bool change);
  void AgreeTos() {}
  void ShowSpecialGarageAd() {}

 private:
  // Hides the three panels and their highlights. A paint or rims panel closed this way undoes
  // what it changed, as its own button does: the orbit comes back, the preview wheels come off.
  void HidePanels();
  void RimsClosed();
  void CarArrows(bool state);
  void SetOrbit(bool on);

};

}  // namespace pl
