#pragma once

#include <functional>
#include <memory>
#include <string>

#include "car/EngineSpeed.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace pl {

class AudioSource;
class CarController;
class EngineVoice;
class Rigidbody;
struct AudioClip;

// Everything a car sounds like, on the car's root object: its engine (the car controller's RPM
// and throttle through a clutch and limiter of the sound's own, or its speed through a virtual
// gearbox when something else drives it), gear changes, tyre squeal from wheel slip, rumble on
// bumps and off the road, wind with speed, nitro and handbrake, and impacts scaled by the
// collision impulse. The player's own engine plays from two sources, one each side of the car.
// Without a sound layer that mixes, it turns itself off and costs nothing per frame.
class CarSound : public Behaviour {
  PL_BEHAVIOUR(CarSound)
 public:
  // The catalogue's car kind ("hatchback", "muscle", ...) and the car id, which pick the voice.
  std::string kind;
  int variant = 0;
  // How rough the ground is at a point, 0 (road) to 1 (off road); unset: the scene's
  // RoadSurface when it has one, else the road everywhere.
  std::function<float(Vec3)> roughness;

  void Start() override;
  void FixedUpdate() override;
  void Update() override;
  void OnDestroy() override;

  // The voice, for read-outs and tests; null before Start or without a sound layer.
  EngineVoice* engineVoice() const { return voice_.get(); }
  // The RPM last given to the voice, and the throttle its cylinders got.
  float rpm() const { return rpm_; }
  float load() const { return load_; }
  // The engine's sources: one, or two (left and right) for the player's own car.
  int engineSourceCount() const;

 private:
  AudioSource* Loop(const char* clipName, float minDistance);
  float VirtualRPM(float speedKmh);

  std::shared_ptr<EngineVoice> voice_;
  Ref<AudioSource> engine_, engine_right_, squeal_, rumble_, wind_, nitro_;
  EngineSpeed speed_model_;
  Ref<CarController> controller_;
  Ref<Rigidbody> body_;
  std::shared_ptr<AudioClip> impact_, shift_, handbrake_;
  float rpm_ = 0.0f;
  float load_ = 0.0f;
  float peak_impulse_ = 0.0f;  // the largest of the fixed steps since the last frame
  float last_impulse_ = 0.0f;
  float impact_cooldown_ = 0.0f;
  float last_speed_ = 0.0f;
  float squeal_level_ = 0.0f;
  int gear_ = -1;
  bool was_shifting_ = false;
  bool handbrake_on_ = false;
  bool active_ = false;
};

}  // namespace pl
