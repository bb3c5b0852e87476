#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "server/RoomListing.h"

namespace pl {

// The lobby's view of every room: where join-random and create go. One server process keeps
// it in memory (InMemoryRoomDirectory); servers that share a lobby keep it in a store they all
// reach (RedisRoomDirectory), with the same operations.
//
// A room's seats are its players plus the seats held for players on their way. Holding a
// seat checks and takes it in one step, so two joiners never get the last seat both, and a
// held seat nobody takes is given back when its hold runs out.
class RoomDirectory {
 public:
  virtual ~RoomDirectory() = default;
  // Lists a new room with its creator's seat taken. False when the directory cannot be reached;
  // the room then still serves the players of its own server.
  virtual bool Register(const RoomListing& room) = 0;
  // Picks at random a visible, open room of `version` whose lobby properties match `expected`,
  // with `maxPlayers` seats unless that is 0, that has a free seat, and holds the seat. Only
  // rooms of `onlyServer` unless that is empty. Nullopt when none matches.
  virtual std::optional<SeatHold> ReserveRandom(const std::string& version, const RoomProperties& expected,
                                                int maxPlayers, const std::string& onlyServer) = 0;
  // Holds a free seat in one room, wherever it is (a player coming back to it by id through
  // another server). Nullopt when it is gone, closed or full.
  virtual std::optional<SeatHold> ReserveIn(const std::string& version, const std::string& id) = 0;
  // Turns the held seat of `token` into a player's seat. True once per token, only for the
  // version and room it was given for, and only before its hold runs out.
  virtual bool Redeem(const std::string& token, const std::string& version, const std::string& id) = 0;
  // Gives back a held seat that will not be taken.
  virtual void Cancel(const std::string& token) = 0;
  // Takes a free seat of one room at once (a player coming back to it by id).
  virtual bool TakeSeat(const std::string& version, const std::string& id) = 0;
  // Gives back a player's seat.
  virtual void ReleaseSeat(const std::string& version, const std::string& id) = 0;
  // Takes the room out of the lobby, and its code with it.
  virtual void Remove(const std::string& version, const std::string& id) = 0;
  // Claims `code` (a room's label, what friends type to meet there) for room `id` among the
  // rooms of `version` across the lobby. False when another room holds it. A directory out of
  // reach checks nothing and answers true.
  virtual bool ClaimCode(const std::string& version, const std::string& code, const std::string& id) = 0;
  // The room that holds `code`; nullopt when none does or the directory is out of reach.
  virtual std::optional<RoomListing> FindCode(const std::string& version, const std::string& code) = 0;
  // Called by the room server on every poll; a directory with leases renews the server's rooms
  // (asking `ownRooms` for them) when they are due.
  virtual void Maintain(const std::function<std::vector<RoomListing>()>& /*ownRooms*/) {}
  // True when rooms of other servers can be joined through it now.
  virtual bool shared() const { return false; }
  // False while the directory is out of reach: the server then matches and seats its players
  // in its own rooms by itself.
  virtual bool reachable() const { return true; }
  virtual size_t size() const = 0;
};

}  // namespace pl
