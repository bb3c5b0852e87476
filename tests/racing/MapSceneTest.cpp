#include <gtest/gtest.h>

#include <string>

#include "TrackFixture.h"
#include "content/maps/MapData.h"
#include "content/maps/MapNames.h"
#include "content/maps/Maps.h"
#include "platform/engine/Input.h"
#include "platform/engine/graphics/Camera.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/ChaseCamera.h"
#include "racing/DestinationPointManager.h"
#include "racing/GameUISingle.h"

namespace pl::testing {
namespace {

// The shipped maps over the shipped tracks and cars.
class MapScenes : public TrackFixture {
 protected:
  MapScenes() {
    LoadMapContent(engine, ShippedData());
    RegisterMapScenes(engine);
  }

  // The car is looked up after the step, not straight after the load. The result can be null, so
  // tests that go on to use the car assert it first.
  CarController* LoadMap(const std::string& name) {
    LoadNow(name);
    Step();  // the scene's behaviours start
    return PlayerCar();
  }

  // Puts the car down at a ground point, at rest.
  void Teleport(CarController* car, Vec2 at) {
    // A ground point keeps the world z in its y: {300, 80} puts the car at (300, 0.6, 80). The
    // velocity is cleared so that speed from the old place doesn't carry the car away from the new
    // one.
    car->transform()->SetPosition({at.x, 0.6f, at.y});
    car->body()->SetVelocity(Vec3(0.0f));
  }
};

TEST_F(MapScenes, ShippedMapsPutTheirPointsOnRoadsAndOfferRegisteredRaces) {
  for (const char* name : {maps::kCityMap, maps::kDesertMap}) {
    auto map = MapData::LoadFile(ShippedData() / "maps" / (std::string(name) + ".json"));
    ASSERT_TRUE(map.has_value()) << name;
    EXPECT_EQ(map->scene, name);
    // The distance is signed and negative on the road, so the spawn must lie inside a road and not
    // just near its edge.
    EXPECT_LT(map->DistanceToRoad(map->spawnAt), 0.0f) << name << " spawn";
    ASSERT_EQ(map->destinations.size(), 2u) << name;
    for (const MapDestination& d : map->destinations) {
      EXPECT_LT(map->DistanceToRoad(d.at), 0.0f) << name << " " << d.object;
      // The race button loads a scene by this name, so a misspelt name in the map file has to fail
      // here.
      EXPECT_TRUE(engine.scenes().Has(d.mapName)) << name << " " << d.mapName;
    }
    ASSERT_TRUE(map->showcase);
    EXPECT_GT(map->DistanceToRoad(map->showcaseAt), 5.0f) << name << " showcase";
    // Half the longer ground side is the room a prop needs: one measuring 4 by 6 must stand more
    // than 3 from the road.
    for (const MapProp& p : map->ScatteredProps())
      EXPECT_GT(map->DistanceToRoad(p.at), std::max(p.size.x, p.size.z) * 0.5f) << name << " prop";
  }
}

TEST_F(MapScenes, TheCityMapPlacesTheCarWithTheMapIconOnIt) {
  CarController* car = LoadMap(maps::kCityMap);
  ASSERT_NE(car, nullptr);
  auto* hud = engine.FindObjectOfType<GameUISingle>();
  ASSERT_NE(hud, nullptr);
  GameObject* icon = engine.Find("PlayerIcon(Clone)");
  ASSERT_NE(icon, nullptr);
  ASSERT_EQ(engine.FindObjectsOfType<DestinationPointManager>().size(), 2u);
  for (auto* point : engine.FindObjectsOfType<DestinationPointManager>()) {
    EXPECT_TRUE(point->chaseCameraObject) << point->gameObject()->name;
    EXPECT_EQ(point->playerIcon.get(), icon->transform()) << point->gameObject()->name;
  }

  FixedSteps(60);
  engine.input().KeyDown("up");
  FixedSteps(150);
  engine.input().KeyUp("up");
  Step();
  EXPECT_GT(std::stoi(engine.Find("SpeedText")->GetComponent<Text>()->text), 10);
  // The icon marks the car itself, not the camera trailing it.
  Vec3 where = car->transform()->position();
  Vec3 at = icon->transform()->position();
  EXPECT_NEAR(at.x, where.x, 0.05f);
  EXPECT_NEAR(at.z, where.z, 0.05f);
  EXPECT_GT(glm::distance(Vec2(car->transform()->position().x, car->transform()->position().z), Vec2(-150, -250)), 10.0f);

  ASSERT_TRUE(engine.Find("MapButton")->GetComponent<Button>()->Press());
  EXPECT_TRUE(engine.Find("BigMap"));
  EXPECT_FALSE(engine.Find("ChaseCamera")->GetComponent<Camera>()->enabled);
  EXPECT_EQ(engine.Find("VehicleControl"), nullptr);
}

TEST_F(MapScenes, DrivingIntoTheDesertCircuitPointOffersItsRaceAndTheRaceButtonLoadsIt) {
  CarController* car = LoadMap(maps::kDesertMap);
  ASSERT_NE(car, nullptr);
  FixedSteps(30);
  // The panel has to be absent at first, or finding it after the teleport would prove nothing.
  EXPECT_FALSE(engine.Find("RacePanel"));
  Teleport(car, {300, 80});
  FixedSteps(5);
  ASSERT_TRUE(engine.Find("RacePanel"));
  EXPECT_EQ(engine.Find("RaceTitle")->GetComponent<Text>()->text, "WINTER CIRCUIT");

  Teleport(car, {300, 40});  // out again
  FixedSteps(5);
  EXPECT_FALSE(engine.Find("RacePanel"));

  // The car goes back in because the button can only be pressed while the panel is there.
  Teleport(car, {300, 80});
  FixedSteps(5);
  ASSERT_TRUE(engine.Find("RaceButton")->GetComponent<Button>()->Press());
  Step();
  EXPECT_EQ(engine.scenes().activeSceneName(), "LoadScreen");
  StepSeconds(1.0f);
  EXPECT_EQ(engine.scenes().activeSceneName(), tracks::kWinterCircuit);
}

TEST_F(MapScenes, AMapWithoutDataIsBuiltBareWithTheCarAndTheHud) {
  // Clearing drops what the fixture's constructor loaded. The catalogue and the tracks are put
  // back but LoadMapContent is not called again, so the map data alone is lacking.
  engine.resources().Clear();
  InstallCatalogue(engine);
  LoadTrackContent(engine, ShippedData());
  RegisterMapScenes(engine);
  CarController* car = LoadMap(maps::kCityMap);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Map CityMap has no data"));
  EXPECT_NE(car, nullptr);
  EXPECT_NE(engine.Find("PlayerIcon(Clone)"), nullptr);
}

TEST(MapData, BrokenMapsAreRefusedWithTheirReason) {
  struct Case {
    const char* json;
    const char* reason;
  };
  // The first three texts fail on syntax, scene and spawn; the later ones start from a valid scene
  // name and break one further rule each.
  for (Case c : {
           Case{"{", "not valid JSON"},
           Case{R"({"spawn": [0, 0]})", "\"scene\" is missing"},
           Case{R"({"scene": "M"})", "\"spawn\" is missing"},
           Case{R"({"scene": "M", "spawn": [0]})", "\"spawn\" needs 2 numbers"},
           Case{R"({"scene": "M", "spawn": [0, 0], "bigMapSize": 300})", "\"bigMapSize\" must be negative"},
           Case{R"({"scene": "M", "spawn": [0, 0], "roads": [{"points": [[0, 0]]}]})", "a road needs at least two points"},
           Case{R"({"scene": "M", "spawn": [0, 0], "scenery": [{"kind": "ufo", "at": [0, 0]}]})",
                "unknown scenery kind \"ufo\""},
           Case{R"({"scene": "M", "spawn": [0, 0], "scatter": [{"kind": "rock", "count": 1e9, "area": [0, 0, 1, 1]}]})",
                "a scatter \"count\" must be 0 to 5000"},
           Case{R"({"scene": "M", "spawn": [0, 0], "destinations": [{"object": "P", "name": "N", "at": [0, 0]}]})",
                "\"mapName\" is missing"},
           Case{R"({"scene": "M", "spawn": [0, 0], "pavement": -2})", "\"pavement\" must be 0 to 20 metres"},
           Case{R"({"scene": "M", "spawn": [0, 0], "fogStart": 500, "fogEnd": 100})", "\"fogEnd\" must be beyond"},
           Case{R"({"scene": "M", "spawn": [0, 0], "parking": {"spacing": 1}})", "\"parking\" \"spacing\" must be 0 or"},
       }) {
    // The string is new for each case, so a reason left by the case before can't satisfy the
    // search.
    std::string error;
    EXPECT_FALSE(MapData::FromJson(c.json, &error).has_value()) << c.json;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.json << " gave: " << error;
  }
}

TEST(MapData, ParkedCarsStandAtTheKerbsClearOfCrossingsAndPlaces) {
  // Two straight roads cross at the origin, 14 wide along x and 12 wide along z. Their half
  // widths, 7 and 6, are the limits used in the loop.
  const char* json = R"({"scene": "M", "spawn": [-80, 0], "parking": {"spacing": 10, "chance": 1, "seed": 2},
    "roads": [{"width": 14, "closed": false, "points": [[-100, 0], [100, 0]]},
              {"width": 12, "closed": false, "points": [[0, -100], [0, 100]]}]})";
  auto map = MapData::FromJson(json);
  ASSERT_TRUE(map);
  auto cars = map->ParkedCars();
  EXPECT_GT(cars.size(), 20u);
  for (const auto& [at, heading] : cars) {
    // Exactly one may be true: (50, 5) is on the main road only, (3, 5) would be on both, and a
    // car beside both roads fails as well.
    bool onMain = std::abs(at.y) < 7.0f, onCross = std::abs(at.x) < 6.0f;
    EXPECT_TRUE(onMain != onCross) << at.x << ", " << at.y << " is on one road, not in the crossing";
    EXPECT_GT(std::abs(onMain ? at.y : at.x), 4.0f) << "at the kerb, out of the driving lanes";
    EXPECT_GT(glm::distance(at, Vec2(-80, 0)), 25.0f) << "clear of the spawn";
  }
}

TEST(MapData, ScatterIsTheSameForTheSameSeedAndKeepsOffTheRoad) {
  const char* json = R"({"scene": "M", "spawn": [0, -90],
    "roads": [{"width": 10, "closed": false, "points": [[-100, 0], [100, 0]]}],
    "scatter": [{"kind": "tree", "count": 40, "area": [-100, -100, 100, 100], "seed": 5, "clearance": 4,
                 "sizeMin": [4, 6, 4], "sizeMax": [6, 9, 6]}]})";
  // The text is parsed twice, so equal results come from the seed and not from a shared map
  // object.
  auto a = MapData::FromJson(json), b = MapData::FromJson(json);
  ASSERT_TRUE(a && b);
  auto first = a->ScatteredProps(), second = b->ScatteredProps();
  // Equal sizes are asserted because the loop indexes both lists by the length of the first.
  ASSERT_EQ(first.size(), second.size());
  EXPECT_GT(first.size(), 20u);
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].at, second[i].at);
    // A tree 4 wide must be more than 5 + 4 + 2 = 11 from the centre line; the small term allows
    // for float rounding.
    EXPECT_GT(std::abs(first[i].at.y), 5 + 4 + first[i].size.x * 0.5f - 1e-3f);  // road half width + clearance
    EXPECT_GT(glm::distance(first[i].at, Vec2(0, -90)), 18.0f);  // clear of the spawn
  }
}

}  // namespace
}  // namespace pl::testing
