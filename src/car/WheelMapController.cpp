#include "car/WheelMapController.h"

#include "car/TuningStages.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/vehicle/CarController.h"
#include "progress/Keys.h"
#include "progress/Prefs.h"

namespace pl {

void WheelMapController::Bind(Registry& r) { r.Bind("ChangeWheels", &WheelMapController::ChangeWheels); }

void WheelMapController::Start() {
  fitting.models = engine().resources().LoadAll<Prefab>("wheels");
  fitting.FindMounts(*gameObject());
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

void WheelMapController::ChangeWheels(int id) { fitting.Fit(id, gameObject()->name); }

}  // namespace pl
