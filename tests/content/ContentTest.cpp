#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "car/Odometer.h"
#include "content/CarPrefabs.h"
#include "content/common/Catalogue.h"
#include "content/Content.h"
#include "car/WheelMapController.h"
#include "content/models/CarBodyShape.h"
#include "content/models/WheelModelBuilder.h"
#include "garage/WheelsGarageController.h"
#include "garage/CarPriceAndStats.h"
#include "garage/GarageController.h"
#include "platform/engine/Input.h"
#include "platform/engine/graphics/MeshRenderer.h"
#include "platform/physics/Collider.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
#include "platform/services/TestStore.h"
#include "platform/vehicle/CarController.h"
#include "progress/Keys.h"
#include "racing/RaceManager.h"
#include "racing/SpawnSinglePlayer.h"
#include "support/SceneFixture.h"

namespace pl::testing {
namespace {

// The environment variable wins over the path compiled in, so a built binary can be pointed at
// another source tree. A variable that is set but empty still counts as set and makes the paths
// relative to the working directory.
std::filesystem::path SourceDir() {
  const char* source = std::getenv("PITLANE_SOURCE_DIR");
  return source ? source : PITLANE_SOURCE_DIR_BUILT;
}

TEST(CatalogueTest, ShippedCataloguesHoldFiftyCarsRisingFromAFreeOneAndThirtyWheelSets) {
  // The capture is created before the load, so anything the loader logs about a shipped file fails
  // the next check.
  LogCapture log;
  Catalogue catalogue = Catalogue::Load(SourceDir() / "data");
  EXPECT_TRUE(log.Lines().empty());
  // An assertion rather than an expectation, because the lines below index into the list.
  ASSERT_EQ(catalogue.cars.size(), 50u);
  EXPECT_EQ(catalogue.wheels.size(), 30u);
  EXPECT_EQ(catalogue.cars[0].price, 0);
  std::set<std::string> names;
  for (size_t id = 0; id < catalogue.cars.size(); ++id) {
    const CarEntry& car = catalogue.cars[id];
    names.insert(car.name);
    // Each price must be strictly above the one before. Together with car 0 costing nothing, this
    // puts the ids in price order and leaves no second free car.
    if (id > 0) {
      EXPECT_GT(car.price, catalogue.cars[id - 1].price) << car.name;
    }
    EXPECT_GT(car.top_speed, 0) << car.name;
    EXPECT_GT(car.whp, 0) << car.name;
    EXPECT_TRUE(car.body.contains("archetype")) << car.name;
    // A setup without maxSpeed reads as 0 here, which cannot match a positive top speed, so a
    // missing key fails as well as a differing one.
    EXPECT_EQ(car.setup.value("maxSpeed", 0), car.top_speed) << car.name;
  }
  // The set drops duplicates, so a size of 50 means no two cars share a name.
  EXPECT_EQ(names.size(), 50u);
}

TEST(CatalogueTest, BadEntriesKeepTheirPlaceSoIdsNeverShift) {
  // The bad entries are meant to log errors. Stderr is muted to keep the test output readable,
  // while the capture still collects the lines.
  Log::SetStderr(false);
  LogCapture log;
  // Four entries with one fault each: a price given as text, a number where an object belongs, a
  // price of 1e30, and a colour with two parts instead of a full one.
  auto cars = Catalogue::ParseCars(
      R"({"cars": [{"name": "A", "price": "cheap", "top_speed": 100, "whp": 80},
                   7,
                   {"name": "C", "price": 1e30, "top_speed": 120, "whp": 90},
                   {"name": "D", "price": 900, "top_speed": 130, "whp": 95, "color": [1, 0]}]})",
      "cars.json");
  ASSERT_EQ(cars.size(), 4u);
  EXPECT_EQ(cars[0].name, "A");
  // A bad price costs the entry its price alone: it falls back to 0 and the name stays.
  EXPECT_EQ(cars[0].price, 0);
  // The entry that is not an object becomes a placeholder named after its index, 1. Dropping it
  // would move C to id 1 and D to id 2, and a stored car id would then mean another car.
  EXPECT_EQ(cars[1].name, "Car1");
  EXPECT_EQ(cars[2].name, "C");
  EXPECT_EQ(cars[2].price, 0);
  EXPECT_EQ(cars[3].price, 900);
  EXPECT_EQ(log.Take().size(), 4u);
  // A list of the wrong type gives an empty result and an error that names the file, not an
  // exception.
  EXPECT_TRUE(Catalogue::ParseWheels("{\"wheels\": 3}", "wheels.json").empty());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "wheels.json"));
  Log::SetStderr(true);
}

// The shipped content loaded into an engine, with the test store for the shop.
class ContentTest : public SceneFixture {
 protected:
  // Auto confirm lets the shop test see its coins one step after the press, without a confirming
  // call of its own.
  ContentTest() : purchases(SourceDir() / "data/products.json", {}) {
    purchases.SetAutoConfirm(true);
    engine.SetService<services::Purchases>(&purchases);
    LoadContent(engine, SourceDir() / "data");
    RegisterContentScenes(engine);
  }
  // The store is a member of this class and dies before the engine in the base class, so the
  // engine's pointer to it is cleared first.
  ~ContentTest() override { engine.SetService<services::Purchases>(nullptr); }

  void Open(const std::string& scene) {
    LoadNow(scene);
    Step();
  }
  void Press(const std::string& path) {
    GameObject* go = Named(path);
    ASSERT_NE(go, nullptr) << path;
    ASSERT_TRUE(go->GetComponent<Button>()->Press()) << path;
  }

  services::TestStore purchases;
};

// Stepping through the garage never shows the same car twice in a row: neighbours differ in
// body family or in at least two of lamps, grille, mirrors and rear wing.
TEST(CatalogueTest, NeighbouringCarsDoNotLookAlike) {
  Catalogue catalogue = Catalogue::Load(SourceDir() / "data");
  ASSERT_EQ(catalogue.cars.size(), 50u);
  std::set<std::string> families;
  for (size_t id = 0; id < catalogue.cars.size(); ++id) {
    CarBodyShape a = CarBodyShape::FromJson(catalogue.cars[id].body);
    CarBodyShape b = CarBodyShape::FromJson(catalogue.cars[(id + 1) % catalogue.cars.size()].body);
    families.insert(CarBodyShape::ArchetypeName(a.archetype));
    int details = (a.lights != b.lights) + (a.grille != b.grille) + (a.mirrors != b.mirrors) +
                  ((a.spoiler > 0.0f) != (b.spoiler > 0.0f));
    EXPECT_TRUE(a.archetype != b.archetype || details >= 2) << "cars " << id << " and " << id + 1;
  }
  EXPECT_EQ(families.size(), 12u) << "every body family is in the catalogue";
}

TEST(CatalogueTest, ACarsGradeIsItsPriceRankInItsFamily) {
  Catalogue catalogue;
  auto car = [](int price, const char* body) {
    CarEntry e;
    e.price = price;
    e.body = nlohmann::json::parse(body);
    return e;
  };
  catalogue.cars = {car(900, R"({"archetype": "van"})"), car(100, R"({"archetype": "van"})"),
                    car(500, R"({"archetype": "van"})"), car(50, R"({"archetype": "suv"})"),
                    car(700, R"({"archetype": "van", "grade": 0.25})")};
  // Four vans (one with its own grade, still counted in the ranking) and an SUV alone.
  const float expected[] = {1.0f, 0.0f, 1.0f / 3.0f, 0.0f, 0.25f};
  for (int id = 0; id < 5; ++id) EXPECT_FLOAT_EQ(CarPrefabs::BodyShape(catalogue, id).grade, expected[id]) << id;
}

TEST_F(ContentTest, EveryCatalogueCarCarriesItsTagPaintBodyWheelMountsAndStats) {
  auto cars = engine.resources().LoadAll<Prefab>("cars");
  auto catalogue = engine.resources().Load<Catalogue>(kCatalogueResource);
  ASSERT_TRUE(catalogue);
  ASSERT_EQ(cars.size(), 50u);
  EXPECT_EQ(engine.resources().LoadAll<Prefab>("wheels").size(), 30u);
  // The index is used for both lists, so this also checks that the prefabs come back in catalogue
  // order.
  for (size_t id = 0; id < cars.size(); ++id) {
    GameObject* car = engine.Instantiate(cars[id]->name);
    ASSERT_NE(car, nullptr) << id;
    EXPECT_EQ(car->tag, "CarInstance") << id;
    auto* stats = car->GetComponent<CarPriceAndStats>();
    ASSERT_NE(stats, nullptr) << id;
    EXPECT_EQ(stats->GetPrice(), catalogue->cars[id].price);
    EXPECT_EQ(stats->GetSpeed(), catalogue->cars[id].top_speed);
    EXPECT_EQ(stats->GetWhp(), catalogue->cars[id].whp);
    EXPECT_EQ(stats->displayName, catalogue->cars[id].name);
    EXPECT_FALSE(stats->bodyFamily.empty()) << id;
    std::vector<GameObject*> parts;
    car->CollectInChildren(parts, true);
    // A part counts when it has both the ColorBody tag and a MeshRenderer; a tagged part with
    // nothing to draw does not.
    int bodies = 0;
    for (GameObject* part : parts)
      if (part->tag == "ColorBody" && part->GetComponent<MeshRenderer>()) ++bodies;
    EXPECT_GE(bodies, 1) << id;
    for (const char* mount : {"Wheel Models/FL", "Wheel Models/FR", "Wheel Models/RL", "Wheel Models/RR"})
      EXPECT_NE(car->transform()->Find(mount), nullptr) << id << " " << mount;
    // Removed at once, since an ordinary Destroy waits for the end of a frame and no frame runs in
    // this loop.
    engine.DestroyImmediate(car);
  }
}

// A set bought in the wheel shop, and the wheels of the copy that drives, take the car's tyre
// profile: the SUV's tall side walls and the supercar's low ones, at the car's diameter.
TEST_F(ContentTest, WheelsFittedInTheShopAndOnTheRoadKeepTheFamilysTyreProfile) {
  auto catalogue = engine.resources().Load<Catalogue>(kCatalogueResource);
  auto cars = engine.resources().LoadAll<Prefab>("cars");
  ASSERT_TRUE(catalogue);
  auto sidewallOf = [](Transform* mount) {
    EXPECT_GT(mount->childCount(), 0);
    if (mount->childCount() == 0) return 0.0f;
    MeshRenderer* wheel = WheelModelBuilder::PartOf(*mount->GetChild(mount->childCount() - 1)->gameObject());
    return wheel ? WheelModelBuilder::SidewallOf(*wheel->mesh) : 0.0f;
  };
  std::map<CarBodyShape::Archetype, float> seen;
  for (size_t id = 0; id < cars.size(); ++id) {
    CarBodyShape shape = CarPrefabs::BodyShape(*catalogue, static_cast<int>(id));
    if (seen.count(shape.archetype)) continue;
    SCOPED_TRACE(catalogue->cars[id].name);
    GameObject* car = engine.Instantiate(cars[id]->name);
    ASSERT_NE(car, nullptr);
    auto* shop = car->GetComponent<WheelsGarageController>();
    ASSERT_NE(shop, nullptr);
    shop->fitting.models = engine.resources().LoadAll<Prefab>("wheels");
    shop->fitting.FindMounts(*car);
    ASSERT_TRUE(shop->fitting.Fit(29, car->name));
    EXPECT_NEAR(sidewallOf(car->transform()->Find("Wheel Models/RR")), shape.sidewall, 0.01f);
    engine.DestroyImmediate(car);

    auto* driven = engine.Instantiate(cars[id]->name + "_Drive")->GetComponent<CarController>();
    ASSERT_NE(driven, nullptr);
    EXPECT_NEAR(sidewallOf(driven->wheelModels[0].get()), shape.sidewall, 0.01f);
    auto* road = driven->GetComponent<WheelMapController>();
    ASSERT_NE(road, nullptr);
    road->fitting.models = engine.resources().LoadAll<Prefab>("wheels");
    road->fitting.FindMounts(*driven->gameObject());
    ASSERT_TRUE(road->fitting.Fit(24, driven->gameObject()->name));
    EXPECT_NEAR(sidewallOf(driven->wheelModels[3].get()), shape.sidewall, 0.01f);
    seen[shape.archetype] = shape.sidewall;
    engine.DestroyImmediate(driven->gameObject());
  }
  EXPECT_EQ(seen.size(), 12u);
  EXPECT_GT(seen[CarBodyShape::Archetype::Suv], seen[CarBodyShape::Archetype::Supercar] * 1.5f);
}

// Every object docs/scenes.md lists exists in its scene.
TEST_F(ContentTest, ScenesHoldTheObjectsTheDocumentNames) {
  std::ifstream doc(SourceDir() / "docs/scenes.md");
  ASSERT_TRUE(doc);
  std::map<std::string, std::vector<std::string>> names;
  std::string line, scene;
  while (std::getline(doc, line)) {
    // A heading such as "## Garage" sets the scene for the table rows that follow; rows before the
    // first heading are skipped.
    if (line.rfind("## ", 0) == 0) scene = line.substr(3);
    if (line.rfind("| `", 0) != 0 || scene.empty()) continue;
    // Takes the first column without its borders: "| `Shop` | text |" gives "`Shop`", six
    // characters from position 2.
    std::string cell = line.substr(2, line.find(" |", 2) - 2);
    // Moves from one opening backtick to the next by jumping over the closing one, so "`A`, `B`"
    // yields A at position 0 and B at position 5.
    for (size_t at = cell.find('`'); at != std::string::npos; at = cell.find('`', cell.find('`', at + 1) + 1)) {
      std::string name = cell.substr(at + 1, cell.find('`', at + 1) - at - 1);
      if (name.find('<') == std::string::npos) names[scene].push_back(name);
    }
  }
  // Checked with count because the subscript on the next line would insert an empty entry for a
  // missing heading.
  ASSERT_EQ(names.count("Garage"), 1u);
  EXPECT_GE(names["Garage"].size(), 20u);  // the tables were read
  for (auto& [heading, objects] : names) {
    // A heading may list several scenes separated by commas, and the first one is opened. Without
    // a comma the whole heading is the scene name.
    std::string first = heading.substr(0, heading.find(','));
    Open(first);
    for (const std::string& name : objects) EXPECT_NE(Named(name), nullptr) << heading << ": " << name;
  }
}

TEST_F(ContentTest, FreshGarageBuysCarOneStepsTheCarsAndDrivesOffThroughTheLoadingScene) {
  Open("Garage");
  EXPECT_EQ(engine.FindWithTag("CarInstance")->transform()->parent(), Named("CarsCollectionHolder")->transform());
  EXPECT_FALSE(Named("BuyPanel")->activeSelf());
  EXPECT_FALSE(Named("DesertMapButton")->activeSelf());
  EXPECT_EQ(TextOf("Money"), "10000");

  Press("RightArrow");
  EXPECT_TRUE(Named("BuyPanel")->activeSelf());
  auto catalogue = engine.resources().Load<Catalogue>(kCatalogueResource);
  EXPECT_EQ(TextOf("CarPrice"), std::to_string(catalogue->cars[1].price));
  EXPECT_EQ(TextOf("CarMaxSpeed"), std::to_string(catalogue->cars[1].top_speed) + " km/h");
  Press("BuyButton");
  EXPECT_FALSE(Named("BuyPanel")->activeSelf());
  EXPECT_EQ(store.GetInt(keys::BoughtCar(1)), 0);
  EXPECT_EQ(TextOf("Money"), std::to_string(10000 - catalogue->cars[1].price));

  Press("LeftArrow");
  Press("LeftArrow");
  EXPECT_EQ(store.GetInt(keys::kSelectedCarId), 49);
  Press("RightArrow");
  Press("RightArrow");
  EXPECT_EQ(store.GetInt(keys::kSelectedCarId), 1);

  Press("CityMapButton");
  Step();
  EXPECT_EQ(engine.scenes().activeSceneName(), "LoadScreen");
  StepSeconds(1.0f);
  EXPECT_EQ(engine.scenes().activeSceneName(), "CityMap");
  Step();
  Press("GarageButton");
  StepSeconds(1.0f);
  EXPECT_EQ(engine.scenes().activeSceneName(), "Garage");
  Step();
  EXPECT_EQ(engine.FindObjectOfType<GarageController>()->currentCarId, 1);
  EXPECT_FALSE(Named("BuyPanel")->activeSelf());
}

// The time attack's ghost wears the player's car, see-through, and has nothing that could hit a
// car or a checkpoint.
TEST_F(ContentTest, TimeAttackGhostIsASeeThroughModelWithoutColliders) {
  Open("MountainTimeAttack");
  GameObject* ghost = Named("GhostCar");
  ASSERT_NE(ghost, nullptr);
  EXPECT_TRUE(ghost->GetComponentsInChildren<Collider>(true).empty());
  EXPECT_TRUE(ghost->GetComponentsInChildren<Behaviour>(true).empty());
  auto renderers = ghost->GetComponentsInChildren<MeshRenderer>(true);
  // Without this, a ghost with no renderers would pass the loop below unchecked.
  ASSERT_FALSE(renderers.empty());
  for (MeshRenderer* r : renderers) {
    EXPECT_FALSE(r->castShadows);
    for (const auto& m : r->sharedMaterials) EXPECT_LT(m->color().a, 1.0f) << r->name();
  }
}

TEST_F(ContentTest, ShopProductsGrantThroughTheStore) {
  Open("Garage");
  // The panel opens and a product is pressed in the same frame, before the shop has started.
  Press("ShopButton");
  EXPECT_TRUE(Named("Shop")->activeSelf());
  Press("Product_coins_small");
  Step();
  // The amount is read from the product data, so changing the product does not break the test.
  int coins = purchases.FindProduct("coins_small")->coins;
  EXPECT_EQ(store.GetInt(keys::kMoney), 10000 + coins);
  EXPECT_EQ(TextOf("Money"), std::to_string(10000 + coins));
}

// Gas held from the first frame: the car stays on the grid and the clock at zero until "GO!".
TEST_F(ContentTest, ThePlayersCarIsHeldThroughTheRaceIntro) {
  Open("WinterCircuit");
  CarController* car = engine.FindObjectOfType<SpawnSinglePlayer>()->spawnedCar.get();
  ASSERT_NE(car, nullptr);
  auto* race = engine.FindObjectOfType<RaceManager>();
  engine.input().KeyDown("w");
  Vec3 grid = car->transform()->position();
  Text* countDown = Named("CountDown")->GetComponent<Text>();
  // Bounded at 600 steps, ten seconds at 60 frames a second, so a countdown that never finishes
  // fails below instead of hanging.
  for (int i = 0; i < 60 * 10 && countDown->text != "GO!"; ++i) {
    Step();
    Vec3 at = car->transform()->position();
    // Height is left out, so the car may settle on its wheels but not roll. These checks also run
    // in the step that first shows "GO!", so the clock may not start before that step is over.
    ASSERT_LT(glm::distance(Vec3(at.x, 0, at.z), Vec3(grid.x, 0, grid.z)), 0.2f) << "moved at " << countDown->text;
    ASSERT_FALSE(race->isCount) << "the clock started at " << countDown->text;
  }
  ASSERT_EQ(countDown->text, "GO!");
  StepSeconds(3.0f);
  EXPECT_GT(glm::distance(car->transform()->position(), grid), 5.0f);
  EXPECT_FALSE(car->held);
}

// Both race scenes carry the map HUD's speedometer and mini map, and the odometer counts the
// race's distance into the total the garage shows.
TEST_F(ContentTest, RacesShowSpeedMiniMapAndOdometerAndTheGarageShowsTheTotal) {
  store.SetFloat(keys::kKm, 12.345f);
  Open("Garage");
  EXPECT_EQ(TextOf("OdometerText"), "12.34 km");
  for (const char* scene : {"WinterCircuit", "MountainTimeAttack"}) {
    SCOPED_TRACE(scene);
    store.SetFloat(keys::kKm, 3.5f);
    Open(scene);
    engine.input().KeyDown("w");
    StepSeconds(8.0f);
    engine.input().KeyUp("w");
    CarController* car = engine.FindObjectOfType<SpawnSinglePlayer>()->spawnedCar.get();
    ASSERT_NE(car, nullptr);
    EXPECT_GT(std::stoi(TextOf("SpeedText")), 20);
    EXPECT_TRUE(Named("MiniMap")->activeInHierarchy());
    Vec3 over = Named("MiniMapCamera")->transform()->position();
    Vec3 at = car->transform()->position();
    EXPECT_LT(glm::distance(Vec2(over.x, over.z), Vec2(at.x, at.z)), 15.0f) << "the mini map follows the car";
    // The store trails the shown total by at most a second of driving.
    const float driven = car->GetComponent<Odometer>()->GetKm();
    EXPECT_GT(store.GetFloat(keys::kKm), 3.52f);
    EXPECT_NEAR(store.GetFloat(keys::kKm), driven, 0.05f);
    EXPECT_EQ(TextOf("OdometerText"), Odometer::Format(engine, driven));
  }
}

}  // namespace
}  // namespace pl::testing
