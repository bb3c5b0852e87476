#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TrackFixture.h"
#include "platform/physics/PlaneCollider.h"
#include "platform/vehicle/ChaseCamera.h"
#include "platform/vehicle/VehicleSettings.h"
#include "racing/SpawnSinglePlayer.h"
#include "shell/loading/TransitionLoader.h"

namespace pl::testing {
namespace {

// A driving scene with ground, the spawner at (10, 0, 20) facing 90 degrees, and optionally the
// chase camera; `builds` counts how often the scene was built.
class Spawn : public TrackFixture {
 protected:
  void Register(bool withChaseCamera = true) {
    // The builder captures the fixture and runs on every load, so spawner must be read again after
    // a reload.
    engine.scenes().Register("Map", [this, withChaseCamera](Engine& e) {
      ++builds;
      e.CreateObject("Ground")->AddComponent<PlaneCollider>();
      if (withChaseCamera) ChaseCamera::Create(e);
      spawner = AddSinglePlayerSpawner(e, {10, 0, 20}, 90.0f);
    });
  }
  void Open(bool withChaseCamera = true) {
    Register(withChaseCamera);
    LoadNow("Map");
    Step();
  }

  int builds = 0;
  Ref<SpawnSinglePlayer> spawner;
};

TEST_F(Spawn, TheStoredCarIdPicksTheTemplate) {
  std::vector<Prefab> templates = DrivingCarTemplates(engine);
  ASSERT_EQ(templates.size(), 50u) << "one template per catalogue car";
  // The order matters: stored ids stay in the store, so the row without one has to come first.
  struct Row {
    const char* name;
    std::optional<int> stored;
    int car;
  } rows[] = {{"no saved id", std::nullopt, 0}, {"car 7", 7, 7}, {"outside the catalogue", 77, 0}};
  Register();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.stored) store.SetInt("selected_car_id", *row.stored);
    LoadNow("Map");
    Step();
    ASSERT_TRUE(spawner && spawner->spawnedCar);
    // The template list is indexed by car id, so id 7 must give a clone of templates[7].
    EXPECT_EQ(spawner->spawnedCar->gameObject()->name, templates[row.car].name + "(Clone)");
    // The index keeps the stored id even when it is outside the catalogue: for 77 it stays 77
    // while car 0 is spawned.
    EXPECT_EQ(spawner->selectedCarIndex, row.stored.value_or(0));
    // Each row loads the scene again, and the car of the row before must be gone.
    EXPECT_EQ(engine.FindObjectsOfType<CarController>().size(), 1u);
  }
  EXPECT_TRUE(log.Contains("Stored car id 77 has no template here; spawning car 0"));
}

TEST_F(Spawn, TheCarAppearsAMetreAboveTheSpawnPointFacingItsHeadingAndDropsOntoTheGround) {
  Open();
  CarController* car = spawner->spawnedCar.get();
  ASSERT_TRUE(car);
  EXPECT_TRUE(car->canControl);
  Vec3 at = car->transform()->position();
  EXPECT_NEAR(at.x, 10.0f, 1e-3f);
  EXPECT_NEAR(at.z, 20.0f, 1e-3f);
  EXPECT_NEAR(at.y, 1.0f, 0.05f) << "one metre up, minus what it fell in the first frames";
  EXPECT_NEAR(car->transform()->eulerAngles().y, 90.0f, 0.01f);
  StepSeconds(3.0f);
  EXPECT_LT(car->transform()->position().y, 0.5f);
  EXPECT_GT(car->transform()->position().y, -0.2f) << "it rests on the ground";
  EXPECT_EQ(ChaseCamera::Find(engine)->playerCar.get(), car);
}

TEST_F(Spawn, ATiltedSpawnPointGivesOnlyItsHeading) {
  Register();
  LoadNow("Map");
  // Pitch 20 and roll 10 have to be dropped, or the car would start leaning. Spawn is called
  // directly so that it reads the tilted point.
  spawner->spawnPoint->SetLocalEulerAngles({20, 135, 10});
  spawner->Spawn();
  Transform* t = spawner->spawnedCar->transform();
  EXPECT_NEAR(glm::length(t->localRotation), 1.0f, 1e-5f) << "a unit rotation: the car is not scaled";
  EXPECT_NEAR(t->forward().y, 0.0f, 1e-5f) << "upright";
  EXPECT_NEAR(t->right().y, 0.0f, 1e-5f);
}

TEST_F(Spawn, WithoutAChaseCameraTheCarIsStillCreatedAndControllable) {
  Open(false);
  ASSERT_TRUE(spawner->spawnedCar);
  EXPECT_TRUE(spawner->spawnedCar->canControl);
}

TEST_F(Spawn, OnlyPresetsZeroToFiveAreAppliedAndRestartTheScene) {
  Open();
  VehicleSettings& settings = VehicleSettings::Of(engine);
  settings.behaviorType = 0;
  // These are the nearest values outside 0 to 5. The build count stays at the 1 that Open caused,
  // so a refused preset doesn't reload the scene either.
  for (int index : {6, -1}) {
    spawner->SelectBehavior(index);
    spawner->InitBehavior();
    Step(2);
    EXPECT_EQ(settings.behaviorType, 0);
    EXPECT_EQ(builds, 1) << index;
  }
  spawner->SelectBehavior(4);
  spawner->InitBehavior();
  Step(2);
  EXPECT_EQ(settings.behaviorType, 4);
  EXPECT_EQ(builds, 2) << "reloaded directly, without the loading scene";
  EXPECT_EQ(engine.scenes().activeSceneName(), "Map");
  EXPECT_TRUE(spawner->spawnedCar) << "the restarted scene spawns again";
}

TEST_F(Spawn, LoadSceneGoesThroughTheLoadingScreen) {
  std::vector<std::string> seen;
  engine.scenes().sceneLoaded.push_back([&](const std::string& name) { seen.push_back(name); });
  Open();
  seen.clear();
  spawner->LoadScene("Garage");
  Step(12);
  EXPECT_EQ(seen, (std::vector<std::string>{"LoadScreen", "Garage"}));
}

}  // namespace
}  // namespace pl::testing
