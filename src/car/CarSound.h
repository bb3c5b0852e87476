#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace pl {

class AudioSource;
class CarController;
class EngineVoice;
class Rigidbody;
struct AudioClip;

// Everything a car sounds like, on the car's root object: its engine (from the car controller's
// RPM and throttle, or from its speed through a virtual gearbox when something else drives it),
// gear changes, tyre squeal from wheel slip, rumble on bumps and off the road, wind with speed,
// nitro and handbrake, and impacts scaled by the collision impulse. Silent without a sound layer.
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
  // The RPM last given to the voice.
  float rpm() const { return rpm_; }

 private:
  AudioSource* Loop(const char* clipName, float minDistance);
  float VirtualRPM(float speedKmh);

  std::shared_ptr<EngineVoice> voice_;
  Ref<AudioSource> engine_, squeal_, rumble_, wind_, nitro_;
  Ref<CarController> controller_;
  Ref<Rigidbody> body_;
  std::shared_ptr<AudioClip> impact_, shift_, handbrake_;
  float rpm_ = 0.0f;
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
