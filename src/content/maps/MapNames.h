#pragma once

// The free-roam maps' scene names, as the garage's map buttons load them.
namespace pl::maps {

inline constexpr const char* kCityMap = "CityMap";
// Locked until a rewarded video is watched in the garage ("desert_map_locked").
inline constexpr const char* kDesertMap = "DesertMap";

}  // namespace pl::maps
