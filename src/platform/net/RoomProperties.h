#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace pl {

// Custom properties of a room ("levelIndex": 1), matched by the lobby when joining at random.
using PropertyValue = std::variant<int32_t, bool, std::string>;
using RoomProperties = std::map<std::string, PropertyValue>;

// True when every expected key is in `room` with an equal value of the same type.
inline bool MatchesProperties(const RoomProperties& room, const RoomProperties& expected) {
  for (const auto& [key, value] : expected) {
    auto it = room.find(key);
    if (it == room.end() || it->second != value) return false;
  }
  return true;
}

}  // namespace pl
