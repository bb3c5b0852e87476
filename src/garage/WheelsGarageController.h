#pragma once

#include <memory>
#include <vector>

#include "car/WheelFitting.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Resources.h"

namespace pl {

// The wheels of a garage car: fits the car's installed wheel set when the car starts, fits
// previews for the wheel shop, and buys or installs the fitted set. On every catalogue car.
class WheelsGarageController : public Behaviour {
  PL_BEHAVIOUR(WheelsGarageController)
 public:
  // The object named "GarageController", found at start.
  Ref<GameObject> garageController;
  // The mounts (found at start), the fitted wheels and the wheel models.
  car::WheelFitting fitting;
  int currentCarId = 0;
  // Fitted now: a preview or the installed set.
  int currentWheelSetId = 0;

  static void Bind(Registry& r);

  void Start() override;

  // Fits wheel set `currentWheelSetId` on this car and makes it the fitted set; nothing stored.
  void ChangeWheels(int currentWheelSetId);
  // Pays 5000 through the garage; on success the fitted set is bought for every car and
  // installed on this one.
  bool BuyWheel();
  // Installs the fitted set on this car.
  void SetWheel();
  int GetCurrentWheelsId() { return currentWheelSetId; }
  int GetCarId() { return currentCarId; }

  static constexpr int kWheelSetPrice = 5000;
};

}  // namespace pl
