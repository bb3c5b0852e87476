#include "content/Content.h"

#include <memory>

#include "content/CarLineupScene.h"
#include "content/CarPrefabs.h"
#include "content/common/Catalogue.h"
#include "content/GarageScene.h"
#include "content/LoadScreenScene.h"
#include "content/MapScene.h"
#include "content/maps/Maps.h"
#include "content/models/CarBodyShape.h"
#include "content/models/ModelIcons.h"
#include "content/models/WheelStyle.h"
#include "content/online/OnlineContent.h"
#include "content/tracks/Tracks.h"
#include "platform/engine/Engine.h"
#include "shell/leaderboards/GameServiceIds.h"

namespace pl {
namespace {

void AddPictures(Engine& engine, const Catalogue& catalogue) {
  WheelStyle standard = catalogue.wheels.empty() ? WheelStyle{} : WheelStyle::FromJson(catalogue.wheels[0].style);
  for (int id = 0; id < static_cast<int>(catalogue.cars.size()); ++id) {
    const CarEntry& car = catalogue.cars[id];
    ModelIcons::AddCarIcon(engine, id, CarPrefabs::BodyShape(catalogue, id), car.color, standard);
  }
  for (int id = 0; id < static_cast<int>(catalogue.wheels.size()); ++id)
    ModelIcons::AddWheelPreview(engine, id, WheelStyle::FromJson(catalogue.wheels[id].style));
}

}  // namespace

void LoadContent(Engine& engine, const std::filesystem::path& dataDir) {
  auto catalogue = std::make_shared<Catalogue>(Catalogue::Load(dataDir));
  CarPrefabs::Register(engine, *catalogue);
  AddPictures(engine, *catalogue);
  engine.resources().Add<Catalogue>("Content", "Catalogue", catalogue);
  engine.resources().Add<GameServiceIds>(
      "Config", "GameServiceIds",
      std::make_shared<GameServiceIds>(GameServiceIds::FromFile(dataDir / "game-services.json")));
  LoadTrackContent(engine, dataDir);
  LoadMapContent(engine, dataDir);
}

void RegisterContentScenes(Engine& engine) {
  SceneManager& scenes = engine.scenes();
  scenes.Register("Garage", [](Engine& e) { GarageScene::Build(e); });
  scenes.Register("CarLineup", [](Engine& e) { CarLineupScene::Build(e); });
  scenes.Register("LoadScreen", [](Engine& e) { LoadScreenScene::Build(e); });
  RegisterMapScenes(engine);
  RegisterOnlineScenes(engine);
  scenes.Register("LoadScreenPressToContinue", [](Engine& e) { LoadScreenScene::BuildPressToContinue(e); });
  scenes.Register("BigScene", [](Engine& e) { MapScene::Build(e, "BIG SCENE", {0.3f, 0.38f, 0.3f, 1}); });
  RegisterTrackScenes(engine);
}

}  // namespace pl
