/*
 * Gives the physics tests an engine with a physics world installed, and helpers that build
 * grounds, boxes and four-wheeled cars in it. A test creates its objects, advances time with Steps
 * and reads the results through the returned pointers, which stay valid only while the engine
 * keeps those objects. Wheel and Drive find wheels by the child names that Car assigns, so those
 * names must stay in agreement.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PlaneCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "support/SceneFixture.h"

namespace pl::testing {

// Records the trigger calls an object receives, as "enter Name" / "exit Name".
class TriggerLog : public Behaviour {
  PL_BEHAVIOUR(TriggerLog)
 public:
  // Kept in arrival order, so a test can compare the whole list and catch a missing, repeated or
  // swapped call.
  std::vector<std::string> calls;
  void OnTriggerEnter(Collider* other) override { calls.push_back("enter " + other->name()); }
  void OnTriggerExit(Collider* other) override { calls.push_back("exit " + other->name()); }
};

class PhysicsFixture : public SceneFixture {
 protected:
  // The base class is built before this class's members, so the inherited engine already exists
  // when world binds to it.
  PhysicsFixture() : world(PhysicsWorld::Install(engine)) {}

  GameObject* Ground() {
    GameObject* g = engine.CreateObject("Ground");
    g->AddComponent<PlaneCollider>();
    return g;
  }

  GameObject* Box(const std::string& name, Vec3 pos, Vec3 size, float mass = 0.0f) {
    GameObject* go = engine.CreateObject(name);
    go->transform()->localPosition = pos;
    go->AddComponent<BoxCollider>()->SetSize(size);
    // Without a positive mass the box gets no Rigidbody and stays a static collider, so callers
    // that fetch the body must pass a mass.
    if (mass > 0.0f) go->AddComponent<Rigidbody>()->SetMass(mass);
    return go;
  }

  // A 1200 kg body on four wheels, 1.6 m track and 2.6 m wheelbase, facing +z.
  Rigidbody* Car(const std::string& name, Vec3 pos) {
    GameObject* car = engine.CreateObject(name);
    car->transform()->localPosition = pos;
    auto* body = car->AddComponent<Rigidbody>();
    body->SetMass(1200.0f);
    // Set by hand, below both the shell's centre at 0.7 and the wheel mounts at 0.5, rather than
    // left to follow from the shell's collider.
    body->SetCenterOfMass({0, 0.3f, 0});
    GameObject* shell = engine.CreateObject("Body", car->transform());
    shell->transform()->localPosition = {0, 0.7f, 0};
    shell->AddComponent<BoxCollider>()->SetSize({1.8f, 0.8f, 4.2f});
    const char* names[] = {"FL", "FR", "RL", "RR"};
    // Index i pairs a mount with the name above it: the front wheels lie at z = +1.3 and the left
    // ones at x = -0.8.
    Vec3 mounts[] = {{-0.8f, 0.5f, 1.3f}, {0.8f, 0.5f, 1.3f}, {-0.8f, 0.5f, -1.3f}, {0.8f, 0.5f, -1.3f}};
    for (int i = 0; i < 4; ++i) {
      GameObject* w = engine.CreateObject(names[i], car->transform());
      w->transform()->localPosition = mounts[i];
      auto* wc = w->AddComponent<WheelCollider>();
      wc->radius = 0.34f;
      wc->suspensionDistance = 0.3f;
    }
    return body;
  }

  WheelCollider* Wheel(Rigidbody* car, const std::string& name) {
    // The name must be one of the four that Car gives, because the found child is used directly.
    return car->transform()->Find(name)->gameObject()->GetComponent<WheelCollider>();
  }

  // Writes torque and brake on all four wheels each time, and steering on the two whose names
  // begin with F. Arguments left out count as 0, so a later call without them releases the brakes
  // and straightens the front wheels.
  void Drive(Rigidbody* car, float torque, float brake = 0.0f, float steer = 0.0f) {
    for (const char* n : {"FL", "FR", "RL", "RR"}) {
      WheelCollider* w = Wheel(car, n);
      w->motorTorque = torque;
      w->brakeTorque = brake;
      if (n[0] == 'F') w->steerAngle = steer;
    }
  }

  // Frames of exactly one fixed step each.
  void Steps(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(engine.time().fixedDeltaTime);
  }

  PhysicsWorld& world;
};

}  // namespace pl::testing
