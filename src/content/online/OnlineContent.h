#pragma once

namespace pl {

class Engine;

// The online free-roam map's scene name, as the garage's online button loads it.
inline constexpr const char* kOnlineMapScene = "OnlineMap";

// Registers the scene "OnlineMap". Its builder registers, once, the networked twin
// "NetworkedVehicles/<template>" of every drivable car template (the "DrivingCars" collection)
// and the map icon "PlayerIcon" when no other map has.
void RegisterOnlineScenes(Engine& engine);

}  // namespace pl
