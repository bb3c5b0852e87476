#pragma once

#include <memory>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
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
  Ref<GameObject> garage_controller;
  // The mounts "Wheel Models/FL", "FR", "RL", "RR" of this car, found at start.
  Ref<GameObject> current_wheel_FL, current_wheel_FR, current_wheel_RL, current_wheel_RR;
  // The wheel instances fitted now. A car built with wheels already on its mounts sets these
  // to them, so the first fitting replaces them.
  Ref<GameObject> FL, FR, RL, RR;
  std::vector<std::shared_ptr<Prefab>> wheels;
  int current_car_id = 0;
  // Fitted now: a preview or the installed set.
  int current_wheels_id = 0;
  // Uniform scale of the fitted wheels; per car.
  float m_WheelSize = 1.0f;
  Vec3 wheel_sizes{1.0f};

  static void Bind(Registry& r);

  void Start() override;

  // Fits wheel set `current_wheels_id` on this car and makes it the fitted set; nothing stored.
  void ChangeWheels(int current_wheels_id);
  // Pays 5000 through the garage; on success the fitted set is bought for every car and
  // installed on this one.
  bool BuyWheel();
  // Installs the fitted set on this car.
  void SetWheel();
  int GetCurrentWheelsId() { return current_wheels_id; }
  int GetCarId() { return current_car_id; }

  static constexpr int kWheelSetPrice = 5000;
};

}  // namespace pl
