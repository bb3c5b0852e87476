#pragma once

#include <optional>
#include <string>

#include "server/RoomListing.h"

namespace pl {

// The lobby's view of every room: where join-random and create go. One server process keeps
// it in memory (InMemoryRoomDirectory); servers that share a lobby keep it in a store they all
// reach, with the same operations, so the room server does not change with it.
class RoomDirectory {
 public:
  virtual ~RoomDirectory() = default;
  // Adds a room with its creator's seat taken; false when its version has a room of that name.
  virtual bool Register(const RoomListing& room) = 0;
  // Picks at random a visible, open room of `version` whose lobby properties match `expected`,
  // with `maxPlayers` seats unless that is 0, that has a free seat, and takes the seat in the
  // same step, so two joiners never get the last seat both. Nullopt when none matches.
  virtual std::optional<RoomListing> ReserveRandom(const std::string& version, const RoomProperties& expected,
                                                   int maxPlayers) = 0;
  // Gives back a seat taken by Register or ReserveRandom.
  virtual void ReleaseSeat(const std::string& version, const std::string& name) = 0;
  virtual void Remove(const std::string& version, const std::string& name) = 0;
  virtual size_t size() const = 0;
};

}  // namespace pl
