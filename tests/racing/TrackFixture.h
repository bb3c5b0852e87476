#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "RaceFixture.h"
#include "content/common/Catalogue.h"
#include "content/Content.h"
#include "content/tracks/TrackNames.h"
#include "content/tracks/Tracks.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/vehicle/CarController.h"

namespace pl::testing {

inline std::filesystem::path ShippedData() {
  const char* source = std::getenv("PITLANE_SOURCE_DIR");
  return std::filesystem::path(source ? source : PITLANE_SOURCE_DIR_BUILT) / "data";
}

// The shipped car catalogue's names and set-ups, as the content loader keeps it (the race code
// reads nothing else of it), without the garage's models.
inline void InstallCatalogue(Engine& engine) {
  std::ifstream in(ShippedData() / "cars.json");
  std::stringstream text;
  text << in.rdbuf();
  auto catalogue = std::make_shared<Catalogue>();
  nlohmann::json doc = nlohmann::json::parse(text.str());
  for (const auto& car : doc.at("cars")) {
    CarEntry entry;
    entry.name = car.at("name").get<std::string>();
    entry.body = car.at("body");
    entry.setup = car.at("setup");
    catalogue->cars.push_back(entry);
  }
  engine.resources().Add<Catalogue>("Content", "Catalogue", catalogue);
}

// Drives a car along a ring or route of points from outside: the tests' stand-in for a player.
struct Autopilot {
  Ref<CarController> car;
  std::vector<Vec3> points;
  size_t next = 0;
  float cruise = 95.0f;  // km/h

  void Drive() {
    CarController* c = car.get();
    if (!c || points.empty()) return;
    Transform* t = c->transform();
    Vec3 at = t->position();
    Vec3 target = points[next];
    if (glm::distance(Vec3(at.x, 0, at.z), Vec3(target.x, 0, target.z)) < 14.0f) {
      next = (next + 1) % points.size();
      target = points[next];
    }
    Vec3 local = t->InverseTransformPoint(target);
    c->externalController = true;
    c->steerInput = std::clamp(local.x / std::max(glm::length(local), 1.0f) * 2.5f, -1.0f, 1.0f);
    c->gasInput = c->speed() < cruise ? 1.0f : 0.0f;
    c->brakeInput = 0.0f;
  }
  void Stop() {
    if (CarController* c = car.get()) {
      c->gasInput = 0.0f;
      c->handbrakeInput = 1.0f;
    }
  }
};

// An engine with the shipped catalogue, vehicle settings, drivable cars and tracks, the race
// scenes registered, and empty "LoadScreen" and "Garage" scenes.
class TrackFixture : public RaceFixture {
 protected:
  TrackFixture() {
    InstallCatalogue(engine);
    LoadTrackContent(engine, ShippedData());
    RegisterTrackScenes(engine);
    engine.scenes().Register("LoadScreen", [](Engine&) {});
    engine.scenes().Register("Garage", [](Engine&) {});
  }

  void FixedSteps(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(engine.time().fixedDeltaTime);
  }
  // Loads a race and runs its intro until the driving screen shows and the player's car is let
  // go; null if that never happens.
  CarController* StartRace(const std::string& scene) {
    LoadNow(scene);
    Step(2);
    for (int frame = 0; frame < 60 * 15; ++frame) {
      Step();
      if (CarController* car = PlayerCar(); car && !car->held && engine.Find("RaceCanvas")) return car;
    }
    return nullptr;
  }
  // The player's car on the running scene.
  CarController* PlayerCar() {
    for (CarController* car : engine.FindObjectsOfType<CarController>())
      if (car->canControl) return car;
    return nullptr;
  }
};

}  // namespace pl::testing
