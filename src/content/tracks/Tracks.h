#pragma once

#include <filesystem>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Resources.h"

namespace pl {

class Engine;
class SpawnSinglePlayer;

// Reads the race tracks of `dataDir`/tracks and registers a drivable car template per catalogue
// car (the catalogue that LoadContent put in the resources). Installs the vehicle package's
// settings from `dataDir`/vehicle when nothing has yet. Call once, after LoadContent.
void LoadTrackContent(Engine& engine, const std::filesystem::path& dataDir);

// Registers the race scenes named in content/tracks/TrackNames.h.
void RegisterTrackScenes(Engine& engine);

// The drivable car templates in car id order: entry i is car id i. Empty before LoadTrackContent.
std::vector<Prefab> DrivingCarTemplates(Engine& engine);

// For a scene builder: adds the object "SpawnSinglePlayer" with every drivable car template and
// its spawn point "SpawnPoint" at `position`, facing `headingDegrees` about the y axis. When the
// scene starts, the car under "selected_car_id" appears one metre above the point, driven by
// the player and followed by the scene's chase camera if it has one.
SpawnSinglePlayer* AddSinglePlayerSpawner(Engine& engine, Vec3 position, float headingDegrees);

}  // namespace pl
