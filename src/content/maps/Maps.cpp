/*
 * Loads map data files into the engine's resources, then registers one scene per map whose builder
 * runs later, when that scene is loaded. The two halves meet only through the resource folder:
 * data is stored under the map's scene name and looked up by that name at build time. Loading must
 * therefore come before registering, which lists the stored maps.
 */
#include "content/maps/Maps.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "content/maps/MapData.h"
#include "content/maps/MapIcons.h"
#include "content/maps/MapNames.h"
#include "content/maps/FreeRoamMapScene.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace pl {
namespace {

constexpr const char* kMapsFolder = "Maps";

}  // namespace

void LoadMapContent(Engine& engine, const std::filesystem::path& dataDir) {
  std::filesystem::path folder = dataDir / "maps";
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  if (ec) Log::Error("Map folder " + folder.string() + " cannot be read; the maps are built bare");
  // Directory iteration order is unspecified; sorting makes the load order the same everywhere.
  std::sort(files.begin(), files.end());
  for (const auto& file : files)
    if (auto map = MapData::LoadFile(file)) {
      // Copied first because argument evaluation order is unspecified, and the move could empty
      // the name.
      std::string scene = map->scene;
      engine.resources().Add<MapData>(kMapsFolder, scene, std::make_shared<MapData>(std::move(*map)));
    }
}

void RegisterMapScenes(Engine& engine) {
  if (!engine.HasPrefab(MapIcons::kPlayerIcon)) MapIcons::RegisterPlayerIcon(engine);
  // Seeded so that these two scenes exist even without data; the search below stops a loaded map
  // registering its name twice.
  std::vector<std::string> names{maps::kCityMap, maps::kDesertMap};
  for (const auto& map : engine.resources().LoadAll<MapData>(kMapsFolder))
    if (std::find(names.begin(), names.end(), map->scene) == names.end()) names.push_back(map->scene);
  // The builder captures the name by value because the vector is gone when it runs.
  for (const std::string& name : names)
    engine.scenes().Register(name, [name](Engine& e) {
      std::shared_ptr<MapData> map = e.resources().Load<MapData>(std::string(kMapsFolder) + "/" + name);
      if (!map) {
        // The garage still sends the player here: a bare ground with the car beats a dead button.
        Log::Error("Map " + name + " has no data (data/maps); building it bare");
        map = std::make_shared<MapData>();
        map->scene = name;
        map->title = name;
      }
      FreeRoamMapScene::Build(e, *map);
    });
}

}  // namespace pl
