/*
 * Shared base for the vehicle tests: it prepares an engine with physics and the shipped data, then
 * offers helpers to lay ground, place a car and advance time. Call Ground before SettledCar, or
 * the car has nothing to land on. Tests may change `setup` before building a car.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/engine/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PlaneCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/VehicleBuilder.h"
#include "platform/vehicle/VehicleSettings.h"
#include "platform/vehicle/VehicleSetup.h"
#include "support/SceneFixture.h"

namespace pl::testing {

// The environment variable wins, so a moved source tree can be used without a rebuild; otherwise
// the path set at build time applies.
inline std::filesystem::path ShippedData() {
  const char* source = std::getenv("PITLANE_SOURCE_DIR");
  return std::filesystem::path(source ? source : PITLANE_SOURCE_DIR_BUILT) / "data" / "vehicle";
}

// An engine with physics, the shipped vehicle settings and the shipped default car set-up.
class VehicleFixture : public SceneFixture {
 protected:
  VehicleFixture() : world(PhysicsWorld::Install(engine)) {
    auto settings = VehicleSettings::LoadFile(ShippedData() / "settings.json");
    EXPECT_TRUE(settings.has_value());
    // A failed load is reported by the check above, and defaults let the constructor finish.
    VehicleSettings::Install(engine, std::make_shared<VehicleSettings>(settings.value_or(VehicleSettings{})));
    auto s = VehicleSetup::LoadFile(ShippedData() / "default_setup.json");
    EXPECT_TRUE(s.has_value());
    setup = s.value_or(VehicleSetup{});
  }

  GameObject* Ground() {
    GameObject* g = engine.CreateObject("Ground");
    g->AddComponent<PlaneCollider>();
    return g;
  }

  // A car on the ground, settled, driven from outside.
  CarController* SettledCar(const std::string& name = "Car", Vec3 at = Vec3(0.0f)) {
    // The car starts 0.3 above the ground and gets 50 steps to drop and come to rest.
    CarController* car = VehicleBuilder::Build(engine, name, setup, at + Vec3(0, 0.3f, 0));
    car->externalController = true;
    Steps(50);
    return car;
  }

  void Steps(int n) {
    // A frame as long as the fixed step runs one physics step, so counts are exact.
    for (int i = 0; i < n; ++i) engine.Frame(engine.time().fixedDeltaTime);
  }
  // Steps until `done` or the limit; the steps taken.
  template <typename F>
  int StepsUntil(int limit, F done) {
    // The condition is tested before each step, so one that already holds returns 0. The state
    // after the last step is not tested.
    for (int i = 0; i < limit; ++i) {
      if (done()) return i;
      Steps(1);
    }
    return limit;
  }

  PhysicsWorld& world;
  VehicleSetup setup;
};

}  // namespace pl::testing
