/*
 * Sets up a map car from the saved choices: wheels first, then tuning. Start loads the models,
 * finds the mounts and sets the scale before its first ChangeWheels, which uses all three. Later
 * calls reuse them and swap only the wheels.
 */
#include "car/WheelMapController.h"

#include <array>

#include "car/TuningStages.h"
#include "car/WheelFitting.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/vehicle/CarController.h"
#include "progress/Keys.h"
#include "progress/Prefs.h"

namespace pl {

using car::WheelFitting;

void WheelMapController::Bind(Registry& r) { r.Bind("ChangeWheels", &WheelMapController::ChangeWheels); }

void WheelMapController::Start() {
  wheels = engine().resources().LoadAll<Prefab>("wheels");
  WheelFitting::FindMounts(*gameObject(), {&current_wheel_FL, &current_wheel_FR, &current_wheel_RL, &current_wheel_RR});
  // Taken once, so a later change to m_WheelSize alone does not reach ChangeWheels.
  wheel_sizes = Vec3(m_WheelSize);
  SettingsStore& store = Prefs();
  current_car_id = store.GetInt(keys::kSelectedCarId);
  current_wheels_id = store.GetInt(keys::SelectedWheelsForCar(current_car_id));
  ChangeWheels(current_wheels_id);
  if (CarController* car = GetComponent<CarController>()) {
    // This adds to the controller's values, so it must run once per car: speed stage 2 adds 16
    // km/h, and a second run would make it 32.
    TuningStages::ApplyToMapCar(*car, store);
  } else {
    Log::Warning(gameObject()->name + " has no CarController: its tuning stages are not applied");
  }
}

void WheelMapController::ChangeWheels(int id) {
  if (!WheelFitting::Fit(wheels, id, {&current_wheel_FL, &current_wheel_FR, &current_wheel_RL, &current_wheel_RR},
                         {&FL, &FR, &RL, &RR}, wheel_sizes, gameObject()->name))
    return;
}

}  // namespace pl
