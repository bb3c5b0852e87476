#pragma once

#include <cstdint>
#include <map>
#include <random>
#include <utility>

#include "server/RoomDirectory.h"

namespace pl {

// The room directory of a single server process.
class InMemoryRoomDirectory : public RoomDirectory {
 public:
  InMemoryRoomDirectory();
  explicit InMemoryRoomDirectory(uint32_t seed);

  bool Register(const RoomListing& room) override;
  std::optional<RoomListing> ReserveRandom(const std::string& version, const RoomProperties& expected,
                                           int maxPlayers) override;
  void ReleaseSeat(const std::string& version, const std::string& name) override;
  void Remove(const std::string& version, const std::string& name) override;
  size_t size() const override { return rooms_.size(); }

 private:
  std::map<std::pair<std::string, std::string>, RoomListing> rooms_;
  std::mt19937 random_;
};

}  // namespace pl
