#include "content/tracks/Tracks.h"

#include <algorithm>
#include <memory>
#include <string>

#include "content/common/UiKit.h"
#include "content/tracks/CircuitRaceScene.h"
#include "content/tracks/DrivingCars.h"
#include "content/tracks/TimeAttackScene.h"
#include "content/tracks/TrackLayout.h"
#include "content/tracks/TrackNames.h"
#include "content/tracks/TrackUi.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/graphics/Camera.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/vehicle/VehicleSettings.h"
#include "platform/vehicle/VehicleSetup.h"
#include "racing/SpawnSinglePlayer.h"
#include "shell/loading/LoadingNext.h"

namespace pl {
namespace {

constexpr const char* kTrackFolder = "Tracks";

// A race scene whose track could not be read: a message and the way back.
void BuildMissingTrack(Engine& e, const std::string& scene) {
  GameObject* camera = e.CreateObject("Main Camera");
  camera->tag = "MainCamera";
  camera->AddComponent<Camera>();
  // The loader comes before the button because the button is bound to it: a press calls
  // "LoadScene" on this object with "Garage".
  GameObject* loader = e.CreateObject("LoadingNext");
  loader->AddComponent<LoadingNext>();
  Transform* canvas = UiKit::AddCanvas(e, "Canvas")->transform();
  UiKit::AddLabel(e, "TrackMissing", canvas, {0.5f, 0.5f}, {0, 60}, {900, 60},
                  "The track of " + scene + " could not be read", 30);
  UiKit::AddButton(e, "GarageButton", canvas, {0.5f, 0.5f}, {0, -40}, {220, 64}, "GARAGE", loader, "LoadScene",
                   "Garage");
  UiKit::AddEventSystem(e);
}

void BuildRace(Engine& e, const std::string& scene) {
  // The path has to match the folder and scene name under which LoadTrackContent added the layout,
  // here "Tracks/" plus the scene.
  auto track = e.resources().Load<TrackLayout>(std::string(kTrackFolder) + "/" + scene);
  if (!track) {
    Log::Error("No track data for " + scene + "; is data/tracks installed?");
    BuildMissingTrack(e, scene);
    return;
  }
  if (track->kind == TrackLayout::Kind::Circuit) CircuitRaceScene::Build(e, *track);
  else TimeAttackScene::Build(e, *track);
}

}  // namespace

void LoadTrackContent(Engine& engine, const std::filesystem::path& dataDir) {
  if (auto settings = VehicleSettings::LoadFile(dataDir / "vehicle" / "settings.json"))
    VehicleSettings::Install(engine, std::make_shared<VehicleSettings>(*settings));
  std::optional<VehicleSetup> base = VehicleSetup::LoadFile(dataDir / "vehicle" / "default_setup.json");
  if (!base) Log::Error("Driving cars have no base set-up; they take only the catalogue's numbers");
  // Registration goes ahead with a default-constructed set-up when the file gave none, so a
  // missing file does not stop the start-up.
  DrivingCars::Register(engine, base.value_or(VehicleSetup{}));

  std::error_code ec;
  std::vector<std::filesystem::path> files;
  // With `ec` passed in, a folder that cannot be opened gives an end iterator instead of an
  // exception: the loop runs zero times and the error is logged below.
  for (const auto& entry : std::filesystem::directory_iterator(dataDir / "tracks", ec))
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  if (ec) Log::Error("Track folder " + (dataDir / "tracks").string() + " cannot be read: " + ec.message());
  // Directory iteration has no specified order; sorting makes the tracks load in the same order on
  // each run.
  std::sort(files.begin(), files.end());
  for (const auto& file : files)
    if (auto track = TrackLayout::LoadFile(file))
      engine.resources().Add<TrackLayout>(kTrackFolder, track->scene, std::make_shared<TrackLayout>(*track));
}

void RegisterTrackScenes(Engine& engine) {
  for (const char* scene : {tracks::kWinterCircuit, tracks::kMountainTimeAttack}) {
    // The name is copied into the builder because the builder runs after this loop has ended.
    std::string name = scene;
    engine.scenes().Register(name, [name](Engine& e) { BuildRace(e, name); });
  }
}

std::vector<Prefab> DrivingCarTemplates(Engine& engine) { return DrivingCars::Templates(engine); }

SpawnSinglePlayer* AddSinglePlayerSpawner(Engine& engine, Vec3 position, float headingDegrees) {
  PhysicsWorld::Install(engine);
  GameObject* go = engine.CreateObject("SpawnSinglePlayer");
  auto* spawner = go->AddComponent<SpawnSinglePlayer>();
  GameObject* point = engine.CreateObject("SpawnPoint", go->transform());
  // Position and heading are local to the spawner object, the point's parent, so moving the
  // spawner moves the point with it.
  point->transform()->localPosition = position;
  point->transform()->SetLocalEulerAngles({0, headingDegrees, 0});
  spawner->spawnPoint = point->transform();
  spawner->selectableVehicles = DrivingCars::Templates(engine);
  // An empty list is only logged; the caller still gets the spawner.
  if (spawner->selectableVehicles.empty())
    Log::Error("No driving car templates for the spawner; call LoadTrackContent after LoadContent");
  return spawner;
}

}  // namespace pl
