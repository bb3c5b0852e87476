#include "platform/vehicle/ChaseCamera.h"

#include <cmath>

#include "platform/engine/Input.h"
#include "platform/engine/Engine.h"
#include "platform/engine/graphics/Camera.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/VehicleSettings.h"

namespace pl {

ChaseCamera* ChaseCamera::Create(Engine& engine) {
  GameObject* go = engine.CreateObject(kObjectName);
  go->tag = "MainCamera";
  go->AddComponent<Camera>();
  return go->AddComponent<ChaseCamera>();
}

ChaseCamera* ChaseCamera::Find(Engine& engine) { return engine.FindObjectOfType<ChaseCamera>(true); }

void ChaseCamera::SetPlayerCar(CarController* car) {
  playerCar = car;
  Follow(0.0f, true);
}

void ChaseCamera::LateUpdate() {
  const Input& in = engine().input();
  if (in.GetKeyDown("c") || in.GetKeyDown("pad y")) farView = !farView;
  Camera* cam = GetComponent<Camera>();
  bool on = (!cam || cam->enabled) && playerCar;
  if (on) Follow(engine().time().deltaTime(), !was_following_);
  was_following_ = on;
}

void ChaseCamera::Follow(float dt, bool snap) {
  CarController* car = playerCar.get();
  if (!car) return;
  const VehicleSettings& s = VehicleSettings::Of(engine());
  Transform* target = car->transform();
  Vec3 back = target->forward();
  back.y = 0.0f;
  // A car pointing straight up or down has no horizontal heading, so a fixed direction avoids
  // dividing by zero.
  back = glm::length(back) > 1e-4f ? glm::normalize(back) : Vec3(0, 0, 1);
  const float scale = farView ? s.chaseFarScale : 1.0f;
  Vec3 wanted = target->position() - back * s.chaseDistance * scale + Vec3(0, s.chaseHeight * scale, 0);
  Vec3 pos = transform()->position();
  // Exponential easing closes the same share of the gap per second at any frame rate: damping 5
  // over 0.02 s moves about 9.5% of the way.
  float blend = snap || s.chaseDamping <= 0.0f ? 1.0f : 1.0f - std::exp(-s.chaseDamping * dt);
  transform()->SetPosition(pos + (wanted - pos) * blend);
  transform()->LookAt(target->position() + Vec3(0, s.chaseLookHeight, 0));
}

}  // namespace pl
