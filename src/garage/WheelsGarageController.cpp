#include "garage/WheelsGarageController.h"

#include "garage/GarageController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "progress/Keys.h"
#include "progress/Prefs.h"

namespace pl {

void WheelsGarageController::Bind(Registry& r) {
  r.Bind("ChangeWheels", &WheelsGarageController::ChangeWheels);
  r.Bind("BuyWheel", &WheelsGarageController::BuyWheel);
  r.Bind("SetWheel", &WheelsGarageController::SetWheel);
  r.Bind("GetCurrentWheelsId", &WheelsGarageController::GetCurrentWheelsId);
  r.Bind("GetCarId", &WheelsGarageController::GetCarId);
}

void WheelsGarageController::Start() {
  GameObject* controllerObject = engine().Find("GarageController");
  GarageController* garage = controllerObject ? controllerObject->GetComponent<GarageController>() : nullptr;
  if (!garage) {
    // The same car outside the garage (a showcase, a picture) keeps the wheels it was built with.
    return;
  }
  garageController = controllerObject;
  fitting.models = garage->wheels;
  currentCarId = garage->currentCarId;
  fitting.FindMounts(*gameObject());
  ChangeWheels(Prefs().GetInt(keys::SelectedWheelsForCar(currentCarId)));
}

void WheelsGarageController::ChangeWheels(int id) {
  if (fitting.Fit(id, gameObject()->name)) currentWheelSetId = id;
}

bool WheelsGarageController::BuyWheel() {
  GameObject* controllerObject = garageController.get();
  GarageController* garage = controllerObject ? controllerObject->GetComponent<GarageController>() : nullptr;
  if (!garage) {
    Log::Error("No garage controller: the wheels cannot be bought");
    return false;
  }
  bool paid = garage->TryBuyWheels(kWheelSetPrice);
  if (paid) {
    Prefs().SetInt(keys::WheelSet(currentWheelSetId), 1);
    Prefs().SetInt(keys::SelectedWheelsForCar(currentCarId), currentWheelSetId);
  }
  return paid;
}

void WheelsGarageController::SetWheel() {
  Prefs().SetInt(keys::SelectedWheelsForCar(currentCarId), currentWheelSetId);
}

}  // namespace pl
