/*
 * Assembles a car's object tree and copies a VehicleSetup onto its physics parts. Build creates
 * the body, shell, colliders and models and links them to the controller, then hands over to
 * ApplyToPhysics, which can also be run on an existing car and skips parts it does not find.
 */
#include "platform/vehicle/VehicleBuilder.h"

#include "platform/engine/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/vehicle/CarController.h"

namespace pl {
namespace {
// These names and the two group names in Build must match the paths CarController::Awake searches.
const char* kWheelNames[4] = {"FL", "FR", "RL", "RR"};
}

CarController* VehicleBuilder::Build(Engine& engine, const std::string& name, const VehicleSetup& setup, Vec3 position,
                                     Quat rotation, Transform* parent) {
  engine.BeginBatch();
  GameObject* root = engine.CreateObject(name, parent);
  root->transform()->SetPositionAndRotation(position, rotation);
  root->AddComponent<Rigidbody>();
  GameObject* shell = engine.CreateObject("Body", root->transform());
  shell->AddComponent<BoxCollider>();
  GameObject* colliders = engine.CreateObject("Wheel Colliders", root->transform());
  GameObject* models = engine.CreateObject("Wheel Models", root->transform());
  auto* car = root->AddComponent<CarController>();
  for (int i = 0; i < 4; ++i) {
    GameObject* w = engine.CreateObject(kWheelNames[i], colliders->transform());
    car->wheels[i] = w->AddComponent<WheelCollider>();
    car->wheelModels[i] = engine.CreateObject(kWheelNames[i], models->transform())->transform();
  }
  // The controller keeps its own copy, which it reads every physics step; ApplyToPhysics alone
  // does not update it.
  car->setup = setup;
  ApplyToPhysics(*car, setup);
  engine.EndBatch();
  return car;
}

void VehicleBuilder::ApplyToPhysics(CarController& car, const VehicleSetup& setup) {
  if (Rigidbody* rb = car.body()) {
    rb->SetMass(setup.mass);
    rb->SetDrag(setup.drag);
    // The plain value; CarController::Start replaces it with one scaled by the behaviour preset.
    rb->SetAngularDrag(setup.angularDrag);
    rb->SetCenterOfMass(setup.centerOfMass);
  }
  if (Transform* shell = car.transform()->Find("Body"))
    if (auto* box = shell->gameObject()->GetComponent<BoxCollider>()) {
      box->SetSize(setup.bodySize);
      box->SetCenter(setup.bodyCenter);
    }
  for (int i = 0; i < 4; ++i) {
    WheelCollider* w = car.wheels[i].get();
    if (!w) continue;
    // The mount is relative to the "Wheel Colliders" object, which Build leaves without an offset
    // of its own.
    w->transform()->localPosition = setup.wheelMounts[i];
    ApplyToWheel(*w, setup);
  }
}

void VehicleBuilder::ApplyToWheel(WheelCollider& w, const VehicleSetup& setup) {
  w.radius = setup.wheelRadius;
  w.suspensionDistance = setup.suspensionDistance;
  w.suspensionStiffness = setup.suspensionStiffness;
  w.suspensionCompressionDamping = setup.compressionDamping;
  w.suspensionRelaxationDamping = setup.relaxationDamping;
  w.maxSuspensionForce = setup.maxSuspensionForce;
  // On a running car this lasts only until the next physics step, when CarController writes the
  // grip again from its own setup and preset.
  w.frictionSlip = setup.frictionSlip;
  w.rollInfluence = setup.rollInfluence;
}

}  // namespace pl
