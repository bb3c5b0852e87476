/*
 * Switches the garage's panels and screens by activating and deactivating objects, with the
 * objects' own active flags as the record of what is open. Rims, engine and paint exclude one
 * another: opening one first runs HidePanels, which also undoes the side effects of the one it
 * closes. The car arrows and car bar give way while one of the three is open. The other panels are
 * plain toggles that leave everything else alone.
 */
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

// The state is read before HidePanels, which hides this panel too. Opening therefore hides all
// three and the toggle shows this one again; when closing, HidePanels is skipped, as the toggle
// would otherwise reopen the panel it had just hidden.
void UIController::ShowRims() {
  bool wasShown = IsShown(m_Rims);
  if (!wasShown) HidePanels();
  CarArrows(wasShown);
  Toggle(m_Rims);
  bool shown = IsShown(m_Rims);
  SetShown(m_RimsH, shown);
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
  bool wasShown = IsShown(m_Engine);
  if (!wasShown) HidePanels();
  CarArrows(wasShown);
  Toggle(m_Engine);
  bool shown = IsShown(m_Engine);
  SetShown(m_EngineH, shown);
  // The figures belong to the shown car, which may have changed since the last opening, so they
  // are refreshed each time the panel appears.
  if (shown)
    if (GarageController* garage = garageController.get()) garage->SetStagesInfo();
}

// The orbit lock taken here is released in two places: in this method when the paint button closes
// the panel, and in HidePanels when another panel takes its place.
void UIController::ShowPaint() {
  bool wasShown = IsShown(m_Color);
  if (!wasShown) {
    HidePanels();
    SetOrbit(false);
  } else {
    SetOrbit(true);
  }
  CarArrows(wasShown);
  Toggle(m_Color);
  SetShown(m_ColorH, IsShown(m_Color));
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

void UIController::ShowExitNotification() { Toggle(m_ExitNotification); }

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
  bool paintWasShown = IsShown(m_Color);
  bool rimsWereShown = IsShown(m_Rims);
  SetShown(m_Rims, false);
  SetShown(m_Engine, false);
  SetShown(m_Color, false);
  SetShown(m_RimsH, false);
  SetShown(m_EngineH, false);
  SetShown(m_ColorH, false);
  // Both flags were taken before the hiding above; asked now, IsShown would say false and the undo
  // steps would be skipped.
  if (paintWasShown) SetOrbit(true);
  if (rimsWereShown) RimsClosed();
}

// Callers pass whether their panel was open before the click: true means it is closing, so the
// arrows and bar return.
void UIController::CarArrows(bool state) {
  SetShown(left_arrow, state);
  SetShown(right_arrow, state);
  SetShown(carBar, state);
}

// Finds the orbit through the object's name, not through the camera member that the rims view
// uses, so the lock depends on that name.
void UIController::SetOrbit(bool on) {
  GameObject* cameraObject = engine().Find("Main Camera");
  if (CameraRotate* orbit = cameraObject ? cameraObject->GetComponent<CameraRotate>() : nullptr) orbit->working = on;
}

}  // namespace pl
