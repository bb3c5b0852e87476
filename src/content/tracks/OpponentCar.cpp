#include "content/tracks/OpponentCar.h"

#include <array>
#include <string>

#include "content/tracks/DrivingCars.h"
#include "content/tracks/RaceLayers.h"
#include "content/tracks/TrackLayout.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/vehicle/VehicleBuilder.h"
#include "platform/vehicle/WaypointsContainer.h"
#include "racing/AiDriver.h"
#include "racing/AiWheel.h"
#include "racing/RaceCheckpoint.h"

namespace pl {

AiDriver* OpponentCar::Build(Engine& e, const OpponentTuning& tuning, Vec3 position, float heading,
                                      WaypointsContainer* waypoints) {
  std::optional<DrivingCars::Body> body = DrivingCars::MakeBody(e, tuning.carId);
  if (!body) {
    Log::Error("The opponent's car id " + std::to_string(tuning.carId) + " is not in the catalogue");
    return nullptr;
  }
  const VehicleSetup& s = body->setup;
  e.BeginBatch();
  GameObject* root = e.CreateObject(kObjectName);
  root->layer = RaceLayers::kOpponent;
  root->transform()->SetPositionAndRotation(position, EulerToQuat({0, heading, 0}));
  auto* rb = root->AddComponent<Rigidbody>();
  rb->SetMass(s.mass);
  rb->SetDrag(s.drag);
  rb->SetAngularDrag(s.angularDrag);

  GameObject* shell = e.CreateObject("Body", root->transform());
  shell->layer = RaceLayers::kOpponent;
  auto* box = shell->AddComponent<BoxCollider>();
  box->SetSize(s.bodySize);
  box->SetCenter(s.bodyCenter);

  GameObject* probe = e.CreateObject(RaceCheckpoint::kOpponentCollider, root->transform());
  probe->layer = RaceLayers::kOpponentProbe;
  auto* trigger = probe->AddComponent<BoxCollider>();
  trigger->SetSize(s.bodySize);
  trigger->SetCenter(s.bodyCenter);
  trigger->SetTrigger(true);

  auto* ai = root->AddComponent<AiDriver>();
  GameObject* colliders = e.CreateObject("Wheel Colliders", root->transform());
  GameObject* models = e.CreateObject("Wheel Models", root->transform());
  const char* names[4] = {"FL", "FR", "RL", "RR"};
  std::array<Ref<WheelCollider>*, 4> slots = {&ai->FL, &ai->FR, &ai->RL, &ai->RR};
  std::array<Transform*, 4> mounts{};
  for (int i = 0; i < 4; ++i) {
    GameObject* w = e.CreateObject(names[i], colliders->transform());
    w->layer = RaceLayers::kOpponent;
    w->transform()->localPosition = s.wheelMounts[i];
    auto* wheel = w->AddComponent<WheelCollider>();
    VehicleBuilder::ApplyToWheel(*wheel, s);
    *slots[i] = wheel;
    GameObject* m = e.CreateObject(names[i], models->transform());
    m->AddComponent<AiWheel>()->targetWheel = wheel;
    mounts[i] = m->transform();
  }
  DrivingCars::Mount(e, *body, root->transform(), mounts);
  DrivingCars::AddSound(e, root, tuning.carId);

  ai->aiPoints = waypoints;
  ai->maxSteer = tuning.maxSteer;
  ai->maxMotorTorque = tuning.maxMotorTorque;
  ai->lowSpeedTorqueBooster = tuning.lowSpeedTorqueBooster;
  ai->maxBrake = tuning.maxBrake;
  ai->maxSpeed = tuning.maxSpeed;
  ai->nextPointMiss = tuning.nextPointMiss;
  ai->centerOfMass = tuning.centerOfMass;
  ai->lookAhead = tuning.lookAhead;
  ai->laneHalfWidth = tuning.laneHalfWidth;
  ai->followGap = tuning.followGap;
  ai->headway = tuning.headway;
  e.EndBatch();
  return ai;
}

}  // namespace pl
