#include <gtest/gtest.h>

#include "OnlineFixture.h"
#include "content/online/OnlineContent.h"
#include "car/CarCustomizationMap.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"
#include "progress/Keys.h"
#include "racing/online/OnlineRoomManager.h"

namespace pl::testing {
namespace {

// The shipped online map with the test car as its only drivable template.
class OnlineMapSceneTest : public OnlineFixture {
 protected:
  void SetUp() override {
    engine.resources().Add<Prefab>("DrivingCars", "TestCar", std::make_shared<Prefab>(Prefab{"TestCar"}));
    RegisterOnlineScenes(engine);
  }
  // Works only while the name overlay is active. Once a name is accepted the overlay can no longer
  // be found, so call this once per load.
  void Name(const std::string& name) {
    auto* input = engine.Find(online::kOverlayPanelName)->GetComponentInChildren<InputField>();
    input->SetText(name);
    input->EndEdit();
  }
};

TEST_F(OnlineMapSceneTest, ThePlayerJoinsNamesThemselvesAndDrivesWhereTheOthersSeeThem) {
  Enter(*other, "Ana");
  LoadNow(kOnlineMapScene);
  Pump(8);
  ASSERT_TRUE(local->inRoom());
  EXPECT_TRUE(engine.Find("PlayerName"));
  EXPECT_EQ(engine.Find("Number_Of_Players")->GetComponent<Text>()->text, "Players: 2");
  EXPECT_FALSE(engine.Find("RespawnButton"));

  Name("Bo");
  Pump(8);
  EXPECT_FALSE(engine.Find(online::kOverlayPanelName));
  EXPECT_TRUE(engine.Find("RespawnButton"));
  EXPECT_TRUE(engine.Find("Chat"));
  auto mine = CarsOf(*local);
  ASSERT_EQ(mine.size(), 1u);
  EXPECT_TRUE(engine.HasPrefab("NetworkedVehicles/TestCar"));
  // The second player in the room takes the second spawn point.
  Vec3 point = engine.Find("SpawnPoint2")->transform()->position();
  EXPECT_NEAR(glm::distance(mine[0]->transform()->position(), point + Vec3(0, 1, 0)), 0.0f, 1e-3f);
  EXPECT_EQ(ChaseCamera::Find(engine)->playerCar.get(), mine[0]->carController.get());

  // Ana's copy of Bo's car puts Bo's marker on the map.
  ASSERT_EQ(CarsOf(*other).size(), 1u);
  EXPECT_TRUE(engine.Find("Bomarker"));

  // Online the pause only covers the world: time runs on and the room stays.
  ASSERT_TRUE(engine.Find("PauseButton")->GetComponent<Button>()->Press());
  EXPECT_TRUE(engine.Find("PausePanel"));
  EXPECT_EQ(engine.time().timeScale, 1.0f);
  double before = engine.time().time();
  Pump(8);
  EXPECT_GT(engine.time().time(), before);
  EXPECT_TRUE(local->inRoom());
  EXPECT_EQ(CarsOf(*other).size(), 1u);
}

TEST_F(OnlineMapSceneTest, TheSceneListsEveryDrivingTemplateInOrder) {
  engine.resources().Add<Prefab>("DrivingCars", "SecondCar", std::make_shared<Prefab>(Prefab{"SecondCar"}));
  LoadNow(kOnlineMapScene);
  auto* spawner = engine.Find(online::kDrivingCanvas)->GetComponent<OnlineSpawner>();
  ASSERT_EQ(spawner->selectableVehicles.size(), 2u);
  // TestCar was added in SetUp and comes first. By name SecondCar would precede it, so index 1
  // shows that the order of adding is kept.
  EXPECT_EQ(spawner->selectableVehicles[1].name, "SecondCar");
  EXPECT_EQ(spawner->spawnPoints.size(), 4u);
  // The fixture registers a networked twin for TestCar alone, so this one was made by loading the
  // scene.
  EXPECT_TRUE(engine.HasPrefab("NetworkedVehicles/SecondCar"));
}

TEST_F(OnlineMapSceneTest, TheMapCarsOwnPainterAndTheSynchronisationPaintTheSameInstance) {
  engine.RegisterPrefab("PaintedCar", [](Engine& e) {
    GameObject* go = e.Instantiate("TestCar");
    go->AddComponent<CarCustomizationMap>();
    return go;
  });
  engine.resources().Add<Prefab>("DrivingCars", "PaintedCar", std::make_shared<Prefab>(Prefab{"PaintedCar"}));
  store.SetInt(keys::kSelectedCarId, 1);
  LoadNow(kOnlineMapScene);
  Pump(8);
  Name("Bo");
  Pump(2);
  auto mine = CarsOf(*local);
  ASSERT_EQ(mine.size(), 1u);
  auto* mapPaint = mine[0]->GetComponent<CarCustomizationMap>();
  ASSERT_TRUE(mapPaint && mapPaint->currentPaintMaterial);
  EXPECT_EQ(mapPaint->currentPaintMaterial, mine[0]->GetComponent<OnlineCarLook>()->currentPaintMaterial);
  EXPECT_FALSE(log.Contains(LogLevel::Warning, "not painted"));
}

}  // namespace
}  // namespace pl::testing
