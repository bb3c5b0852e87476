#pragma once

#include <string>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"

namespace pl {

class CarController;
class Engine;
class Text;

// The player's odometer, on every drivable car template. While its car is the one the player
// drives (`canControl`), each physics step above 5 km/h adds the distance covered in that step
// (km/h x fixed step) to the running total and shows it on every label tagged "km_text".
// Computer cars and other players' copies never count. The total is kept in memory and written
// to the stored "km" after each second of counted driving, when the game pauses and when the
// car goes (the scene ends, the game quits), so the store commits at most once a second while
// driving and a crash loses at most a second of distance.
class Odometer : public Behaviour {
  PL_BEHAVIOUR(Odometer)
 public:
  static constexpr const char* kLabelTag = "km_text";  // the HUD's odometer labels
  static constexpr float kMinimumSpeed = 5.0f;  // km/h; slower is standing still

  static void Bind(Registry& r);

  // The total as shown: truncated to two decimals in the culture's number form, then " km".
  static std::string Format(Engine& e, double km);

  void Start() override;
  void FixedUpdate() override;
  void OnApplicationPause(bool paused) override;
  void OnDisable() override;

  // The running total in km, as stored.
  float GetKm() { return static_cast<float>(km_); }

 private:
  static constexpr double kStoreEvery = 1.0;  // seconds of counted driving between writes

  void Show();
  void Store();

  Ref<CarController> car_;
  std::vector<Ref<Text>> labels_;
  double km_ = 0.0;
  double unstored_s_ = 0.0;  // counted driving time since the last write
  bool dirty_ = false;
  long long shown_ = -1;  // the hundredths on the labels
};

}  // namespace pl
