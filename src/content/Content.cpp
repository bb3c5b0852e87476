#include "content/Content.h"

#include <memory>

#include "content/CarPrefabs.h"
#include "content/Catalogue.h"
#include "content/GarageScene.h"
#include "content/LoadScreenScene.h"
#include "content/MapScene.h"
#include "platform/engine/Engine.h"
#include "shell/leaderboards/GameServiceIds.h"

#if PITLANE_CONTENT_MODELS
#include "content/models/CarBodyShape.h"
#include "content/models/ModelIcons.h"
#include "content/models/WheelStyle.h"
#endif

#ifdef PITLANE_CONTENT_TRACKS
#include "content/tracks/Tracks.h"
#endif
#ifdef PITLANE_CONTENT_MAPS
#include "content/maps/Maps.h"
#endif
#ifdef PITLANE_CONTENT_ONLINE
#include "content/online/OnlineContent.h"
#endif

namespace pl {
namespace {

#if PITLANE_CONTENT_MODELS
void AddPictures(Engine& engine, const Catalogue& catalogue) {
  WheelStyle standard = catalogue.wheels.empty() ? WheelStyle{} : WheelStyle::FromJson(catalogue.wheels[0].style);
  for (int id = 0; id < static_cast<int>(catalogue.cars.size()); ++id) {
    const CarEntry& car = catalogue.cars[id];
    ModelIcons::AddCarIcon(engine, id, CarBodyShape::FromJson(car.body), car.color, standard);
  }
  for (int id = 0; id < static_cast<int>(catalogue.wheels.size()); ++id)
    ModelIcons::AddWheelPreview(engine, id, WheelStyle::FromJson(catalogue.wheels[id].style));
}
#else
void AddPictures(Engine&, const Catalogue&) {}
#endif

}  // namespace

void LoadContent(Engine& engine, const std::filesystem::path& dataDir) {
  auto catalogue = std::make_shared<Catalogue>(Catalogue::Load(dataDir));
  CarPrefabs::Register(engine, *catalogue);
  AddPictures(engine, *catalogue);
  engine.resources().Add<Catalogue>("Content", "Catalogue", catalogue);
  engine.resources().Add<GameServiceIds>(
      "Config", "GameServiceIds",
      std::make_shared<GameServiceIds>(GameServiceIds::FromFile(dataDir / "game-services.json")));
#ifdef PITLANE_CONTENT_TRACKS
  LoadTrackContent(engine, dataDir);
#endif
#ifdef PITLANE_CONTENT_MAPS
  LoadMapContent(engine, dataDir);
#endif
}

void RegisterContentScenes(Engine& engine) {
  SceneManager& scenes = engine.scenes();
  scenes.Register("Garage", [](Engine& e) { GarageScene::Build(e); });
  scenes.Register("LoadScreen", [](Engine& e) { LoadScreenScene::Build(e); });
  // The maps come from the racing content libraries; a build without them drives plain areas.
#ifdef PITLANE_CONTENT_MAPS
  RegisterMapScenes(engine);
#else
  scenes.Register("CityMap", [](Engine& e) { MapScene::Build(e, "CITY", {0.32f, 0.45f, 0.28f, 1}); });
  scenes.Register("DesertMap", [](Engine& e) { MapScene::Build(e, "DESERT", {0.78f, 0.66f, 0.45f, 1}); });
#endif
#ifdef PITLANE_CONTENT_ONLINE
  RegisterOnlineScenes(engine);
#else
  scenes.Register("OnlineMap", [](Engine& e) { MapScene::Build(e, "ONLINE", {0.36f, 0.4f, 0.44f, 1}); });
#endif
  scenes.Register("LoadScreenPressToContinue", [](Engine& e) { LoadScreenScene::BuildPressToContinue(e); });
  scenes.Register("BigScene", [](Engine& e) { MapScene::Build(e, "BIG SCENE", {0.3f, 0.38f, 0.3f, 1}); });
#ifdef PITLANE_CONTENT_TRACKS
  RegisterTrackScenes(engine);
#endif
}

}  // namespace pl
