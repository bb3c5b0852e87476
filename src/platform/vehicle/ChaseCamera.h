#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"

namespace pl {

class Camera;
class CarController;

// The camera behind the player's car. It lives on the object named kObjectName with a Camera;
// switching that Camera off (or hiding the object) stops it, and switched on again it picks up
// the player's car where it is.
class ChaseCamera : public Behaviour {
  PL_BEHAVIOUR(ChaseCamera)
 public:
  static constexpr const char* kObjectName = "ChaseCamera";

  // Makes the camera object: name kObjectName, tag "MainCamera", a Camera and this behaviour.
  static ChaseCamera* Create(Engine& engine);
  // The scene's chase camera, or null when it has none.
  static ChaseCamera* Find(Engine& engine);

  Ref<CarController> playerCar;
  // The far view: "c" or a game controller's Y switches between it and the near one.
  bool farView = false;
  // Follows `car` from now on, starting right behind it.
  void SetPlayerCar(CarController* car);

  void OnEnable() override { was_following_ = false; }
  void LateUpdate() override;

 private:
  void Follow(float dt, bool snap);
  bool was_following_ = false;
};

}  // namespace pl
