#pragma once

// Fixed names the online map's classes and its scene content agree on.
namespace pl::online {

// Only games that connect with the same version text meet in a room.
inline constexpr const char* kGameVersion = "pitlane-online-1";
// The room property every room of the game carries, and its value.
inline constexpr const char* kLevelIndexProperty = "levelIndex";
inline constexpr int kLevelIndex = 1;
inline constexpr int kMaxPlayersPerRoom = 10;
// The canvas object of the driving screen: it carries the OnlineSpawner and the map HUD GameUI.
inline constexpr const char* kDrivingCanvas = "OnlineDrivingCanvas";
// Prefab folder of the networked twins of the car templates ("NetworkedVehicles/<template>").
inline constexpr const char* kNetworkedVehicles = "NetworkedVehicles";
// The panel over the screen while the player types a name.
inline constexpr const char* kOverlayPanelName = "OverlayPanelName";

}  // namespace pl::online
