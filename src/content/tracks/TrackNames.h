#pragma once

// The race scenes' names, as the destination points' `mapName` and the build know them.
namespace pl::tracks {

// Circuit race of three laps against one computer-driven car; its records are "winter_best_lap"
// and "winter_best_time".
inline constexpr const char* kWinterCircuit = "WinterCircuit";
// Time attack from checkpoint to checkpoint; its record is "mountain_best_time_atak".
inline constexpr const char* kMountainTimeAttack = "MountainTimeAttack";

}  // namespace pl::tracks
