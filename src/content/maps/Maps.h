#pragma once

#include <filesystem>

namespace pl {

class Engine;

// Reads every map of `dataDir`/maps into the engine's resources. A missing or broken map file
// is logged and its map built bare. Call once, before RegisterMapScenes.
void LoadMapContent(Engine& engine, const std::filesystem::path& dataDir);

// Registers a scene per map under its scene name (content/maps/MapNames.h) and the map icon
// template "PlayerIcon". The scenes place the car through the tracks library's spawner, so
// LoadTrackContent must have run before one loads.
void RegisterMapScenes(Engine& engine);

}  // namespace pl
