#include "server/InMemoryRoomDirectory.h"

#include <vector>

namespace pl {

InMemoryRoomDirectory::InMemoryRoomDirectory() : random_(std::random_device{}()) {}

InMemoryRoomDirectory::InMemoryRoomDirectory(uint32_t seed) : random_(seed) {}

bool InMemoryRoomDirectory::Register(const RoomListing& room) {
  RoomListing entry = room;
  entry.players = 1;
  return rooms_.emplace(std::make_pair(room.version, room.name), std::move(entry)).second;
}

std::optional<RoomListing> InMemoryRoomDirectory::ReserveRandom(const std::string& version,
                                                                const RoomProperties& expected, int maxPlayers) {
  std::vector<RoomListing*> matches;
  for (auto& [key, room] : rooms_) {
    if (room.version != version || !room.open || !room.visible || room.players >= room.maxPlayers) continue;
    if (maxPlayers > 0 && room.maxPlayers != maxPlayers) continue;
    if (!MatchesProperties(room.lobbyProperties, expected)) continue;
    matches.push_back(&room);
  }
  if (matches.empty()) return std::nullopt;
  RoomListing* pick = matches[std::uniform_int_distribution<size_t>(0, matches.size() - 1)(random_)];
  pick->players += 1;
  return *pick;
}

void InMemoryRoomDirectory::ReleaseSeat(const std::string& version, const std::string& name) {
  auto it = rooms_.find({version, name});
  if (it != rooms_.end() && it->second.players > 0) it->second.players -= 1;
}

void InMemoryRoomDirectory::Remove(const std::string& version, const std::string& name) {
  rooms_.erase({version, name});
}

}  // namespace pl
