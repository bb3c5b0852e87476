#include "platform/vehicle/TrafficVehicle.h"

#include <algorithm>

#include "platform/vehicle/CarController.h"

namespace pl {

void TrafficVehicle::Awake() {
  if (!car) car = GetComponent<CarController>();
}

float TrafficVehicle::speed() const { return car ? car->speed() : 0.0f; }

int TrafficVehicle::currentGear() const {
  if (!car) return 0;
  // Gear index 0 is shown as 1, leaving 0 free for reverse.
  return car->direction < 0 ? 0 : car->currentGear + 1;
}

bool TrafficVehicle::automaticGear() const { return car && !car->semiAutomaticGear; }

bool TrafficVehicle::neutralGear() const { return !car || car->changingGear || !car->engineRunning; }

float TrafficVehicle::motorRPM() const { return car ? car->engineRPM() : 0.0f; }

float TrafficVehicle::revShare() const {
  if (!car) return 0.0f;
  float span = car->setup.maxEngineRPM - car->setup.minEngineRPM;
  if (span <= 0.0f) return 0.0f;
  return std::clamp((car->engineRPM() - car->setup.minEngineRPM) / span, 0.0f, 1.0f);
}

float TrafficVehicle::shiftPower() const {
  if (!car) return 0.0f;
  float span = car->setup.shiftUpRPM - car->setup.minEngineRPM;
  if (span <= 0.0f) return 0.0f;
  // With idle at 1000 and shift-up at 6000, 3500 rpm gives 50.
  return std::clamp((car->engineRPM() - car->setup.minEngineRPM) / span, 0.0f, 1.0f) * 100.0f;
}

}  // namespace pl
