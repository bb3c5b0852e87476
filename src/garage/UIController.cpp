#include "garage/UIController.h"

#include "ads/AdsManager.h"
#include "garage/CameraRotate.h"
#include "garage/GarageController.h"
#include "garage/WheelsGarageController.h"
#include "platform/engine/Engine.h"
#include "platform/services/GameServices.h"
#include "progress/Keys.h"
#include "progress/Prefs.h"

namespace pl {
namespace {

void Toggle(const Ref<GameObject>& panel) {
  if (GameObject* go = panel.get()) go->SetActive(!go->activeSelf());
}

// A panel reference that leads to no object counts as hidden.
bool IsShown(const Ref<GameObject>& panel) {
  GameObject* go = panel.get();
  return go && go->activeSelf();
}

}  // namespace

void UIController::Bind(Registry& r) {
  r.Bind("ShowRims", &UIController::ShowRims);
  r.Bind("ShowEngine", &UIController::ShowEngine);
  r.Bind("ShowPaint", &UIController::ShowPaint);
  r.Bind("ShowCanvas", &UIController::ShowCanvas);
  r.Bind("ShowExitNotification", &UIController::ShowExitNotification);
  r.Bind("ShowDaily", &UIController::ShowDaily);
  r.Bind("ShowIAP", &UIController::ShowIAP);
  r.Bind("ShowNoMoney", &UIController::ShowNoMoney);
  r.Bind("ShowTos", &UIController::ShowTos);
  r.Bind("ShowHideSettings", &UIController::ShowHideSettings);
  r.Bind("ExitGame", &UIController::ExitGame);
  r.Bind("OpenUrl", &UIController::OpenUrl);
  r.Bind("OpenAchievements", &UIController::OpenAchievements);
  r.Bind("ToggleAdsChanged", &UIController::ToggleAdsChanged);
  r.Bind("AgreeTos", &UIController::AgreeTos);
  r.Bind("ShowSpecialGarageAd", &UIController::ShowSpecialGarageAd);
}

void UIController::ShowRims() {
  bool wasShown = IsShown(rimsPanel);
  if (!wasShown) HidePanels();
  CarArrows(wasShown);
  Toggle(rimsPanel);
  bool shown = IsShown(rimsPanel);
  SetShown(rimsHighlight, shown);
  if (!shown) {
    RimsClosed();
  } else if (CameraRotate* orbit = camera.get()) {
    orbit->ShowRimsAnimation(true);
  }
}

// Runs when the rims button closes the panel and when HidePanels does. The set to fit is read from
// the store, so one that was bought or installed while the panel was open stays on, and a mere
// preview is replaced.
void UIController::RimsClosed() {
  // A previewed set comes off: the car shows its installed set again.
  GameObject* car = engine().FindWithTag("CarInstance");
  if (auto* wheels = car ? car->GetComponent<WheelsGarageController>() : nullptr)
    wheels->ChangeWheels(Prefs().GetInt(keys::SelectedWheelsForCar(wheels->GetCarId())));
  if (CameraRotate* orbit = camera.get()) orbit->ShowRimsAnimation(false);
}

void UIController::ShowEngine() {
  bool wasShown = IsShown(enginePanel);
  if (!wasShown) HidePanels();
  CarArrows(wasShown);
  Toggle(enginePanel);
  bool shown = IsShown(enginePanel);
  SetShown(engineHighlight, shown);
  if (shown)
    if (GarageController* garage = garageController.get()) garage->SetStagesInfo();
}

void UIController::ShowPaint() {
  bool wasShown = IsShown(paintPanel);
  if (!wasShown) {
    HidePanels();
    SetOrbit(false);
  } else {
    SetOrbit(true);
  }
  CarArrows(wasShown);
  Toggle(paintPanel);
  SetShown(paintHighlight, IsShown(paintPanel));
}

// Hides every screen before showing the chosen one. An id outside the list, such as -1, leaves no
// screen shown but still brings the balance back and removes the banner.
void UIController::ShowCanvas(int canvas_id) {
  for (const Ref<GameObject>& screen : canvas) SetShown(screen, false);
  AdsManager* ads = AdsManager::Instance();
  if (canvas_id == 2) {
    SetShown(moneyButton, false);
    SetShown(theMoneyHolder, false);
    ads->RequestBannerTop();
  } else {
    SetShown(moneyButton, true);
    SetShown(theMoneyHolder, true);
    ads->DestroyBannerTop();
  }
  if (canvas_id >= 0 && canvas_id < static_cast<int>(canvas.size())) SetShown(canvas[canvas_id], true);
}

void UIController::ShowExitNotification() { Toggle(exitNotification); }

void UIController::ShowDaily() { Toggle(dailyBonus); }

void UIController::ShowIAP() { Toggle(iapPanel); }

void UIController::ShowNoMoney() { Toggle(noMoney); }

void UIController::ShowTos() { Toggle(termAndGdprModal); }

void UIController::ShowHideSettings() { Toggle(settingsPanel); }

void UIController::ExitGame() { engine().app().Quit(); }

void UIController::OpenUrl(std::string url) { engine().app().OpenURL(url); }

void UIController::OpenAchievements() {
  auto* services = engine().Service<services::GameServices>();
  if (services && services->IsAuthenticated()) services->ShowAchievementsUI();
}

void UIController::ToggleAdsChanged(bool) {}

void UIController::HidePanels() {
  // However a panel closes, what it changed goes with it: the paint panel's orbit lock, the
  // rims panel's previewed wheels and wheel view.
  bool paintWasShown = IsShown(paintPanel);
  bool rimsWereShown = IsShown(rimsPanel);
  SetShown(rimsPanel, false);
  SetShown(enginePanel, false);
  SetShown(paintPanel, false);
  SetShown(rimsHighlight, false);
  SetShown(engineHighlight, false);
  SetShown(paintHighlight, false);
  if (paintWasShown) SetOrbit(true);
  if (rimsWereShown) RimsClosed();
}

void UIController::CarArrows(bool state) {
  SetShown(leftArrow, state);
  SetShown(rightArrow, state);
  SetShown(carBar, state);
}

// Finds the orbit through the object's name, not through the camera member that the rims view
// uses, so the lock depends on that name.
void UIController::SetOrbit(bool on) {
  GameObject* cameraObject = engine().Find("Main Camera");
  if (CameraRotate* orbit = cameraObject ? cameraObject->GetComponent<CameraRotate>() : nullptr) orbit->working = on;
}

}  // namespace pl
