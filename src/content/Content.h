#pragma once

#include <filesystem>

namespace pl {

class Engine;

// Reads the shipped data folder (cars.json, wheels.json, game-services.json) into the engine:
// a prefab per car and wheel set, the "cars" and "wheels" collections in id order, the
// catalogue itself and the game service ids. Call once, before the first scene loads.
void LoadContent(Engine& engine, const std::filesystem::path& dataDir);

// Registers the game's scenes: "Garage" (build index 0), "LoadScreen", the maps "CityMap",
// "DesertMap" and "OnlineMap", "LoadScreenPressToContinue" and "BigScene".
void RegisterContentScenes(Engine& engine);

}  // namespace pl
