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
  WheelFitting::FindMounts(*gameObject(), {&mountedWheelFL, &mountedWheelFR, &mountedWheelRL, &mountedWheelRR});
  wheelScale = Vec3(wheelSize);
  SettingsStore& store = Prefs();
  currentCarId = store.GetInt(keys::kSelectedCarId);
  currentWheelSetId = store.GetInt(keys::SelectedWheelsForCar(currentCarId));
  ChangeWheels(currentWheelSetId);
  if (CarController* car = GetComponent<CarController>()) {
    TuningStages::ApplyToMapCar(*car, store);
  } else {
    Log::Warning(gameObject()->name + " has no CarController: its tuning stages are not applied");
  }
}

void WheelMapController::ChangeWheels(int id) {
  if (!WheelFitting::Fit(wheels, id, {&mountedWheelFL, &mountedWheelFR, &mountedWheelRL, &mountedWheelRR},
                         {&FL, &FR, &RL, &RR}, wheelScale, gameObject()->name))
    return;
}

}  // namespace pl
