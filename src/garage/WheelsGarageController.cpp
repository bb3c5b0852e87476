/*
 * Fits wheel sets on one garage car and records which set it wears. Start copies the wheel list
 * and car id from the garage, then fits the stored set. ChangeWheels is the one place that fits
 * wheels, and BuyWheel and SetWheel store whatever it fitted last. Outside the garage Start leaves
 * the car alone.
 */
#include "garage/WheelsGarageController.h"

#include <array>

#include "garage/GarageController.h"
#include "car/WheelFitting.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "progress/Keys.h"
#include "progress/Prefs.h"

namespace pl {

using car::WheelFitting;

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
  garage_controller = controllerObject;
  wheels = garage->wheels;
  current_car_id = garage->current_car_id;
  // The mounts and the scale must be ready before ChangeWheels, which passes both to the fitting.
  WheelFitting::FindMounts(*gameObject(), {&current_wheel_FL, &current_wheel_FR, &current_wheel_RL, &current_wheel_RR});
  wheel_sizes = Vec3(m_WheelSize);
  ChangeWheels(Prefs().GetInt(keys::SelectedWheelsForCar(current_car_id)));
}

void WheelsGarageController::ChangeWheels(int id) {
  if (!WheelFitting::Fit(wheels, id, {&current_wheel_FL, &current_wheel_FR, &current_wheel_RL, &current_wheel_RR},
                         {&FL, &FR, &RL, &RR}, wheel_sizes, gameObject()->name))
    return;
  // Reached after a successful fitting; on failure the former id stays, so a later purchase does
  // not record a set that was never fitted.
  current_wheels_id = id;
}

bool WheelsGarageController::BuyWheel() {
  GameObject* controllerObject = garage_controller.get();
  GarageController* garage = controllerObject ? controllerObject->GetComponent<GarageController>() : nullptr;
  if (!garage) {
    Log::Error("No garage controller: the wheels cannot be bought");
    return false;
  }
  bool paid = garage->TryBuyWheels(kWheelSetPrice);
  if (paid) {
    // Ownership is kept per set and the choice per car: buying set 3 on car 2 marks set 3 as
    // bought and stores 3 as car 2's selection. Nothing is stored when payment fails.
    Prefs().SetInt(keys::WheelSet(current_wheels_id), 1);
    Prefs().SetInt(keys::SelectedWheelsForCar(current_car_id), current_wheels_id);
  }
  return paid;
}

void WheelsGarageController::SetWheel() {
  Prefs().SetInt(keys::SelectedWheelsForCar(current_car_id), current_wheels_id);
}

}  // namespace pl
