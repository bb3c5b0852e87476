#include "server/InMemoryRoomDirectory.h"

#include <chrono>
#include <vector>

#include "server/SeatToken.h"

namespace pl {
namespace {

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

InMemoryRoomDirectory::InMemoryRoomDirectory() : InMemoryRoomDirectory(std::random_device{}()) {}

InMemoryRoomDirectory::InMemoryRoomDirectory(uint32_t seed) : clock(SteadySeconds), random_(seed) {}

bool InMemoryRoomDirectory::Register(const RoomListing& room) {
  Entry entry{room, {}};
  entry.listing.players = 1;
  rooms_[{room.version, room.id}] = std::move(entry);
  return true;
}

void InMemoryRoomDirectory::DropExpired(Entry& entry, double now) {
  for (auto it = entry.holds.begin(); it != entry.holds.end();) {
    if (it->second <= now) {
      tokens_.erase(it->first);
      it = entry.holds.erase(it);
    } else {
      ++it;
    }
  }
}

// Expired holds go first so they cannot fill a room: 3 players and 1 live hold make 4, which is
// full when maxPlayers is 4.
int InMemoryRoomDirectory::Seats(Entry& entry, double now) {
  DropExpired(entry, now);
  return entry.listing.players + static_cast<int>(entry.holds.size());
}

std::optional<SeatHold> InMemoryRoomDirectory::ReserveRandom(const std::string& version,
                                                             const RoomProperties& expected, int maxPlayers,
                                                             const std::string& onlyServer) {
  double now = clock();
  std::vector<Entry*> matches;
  for (auto& [key, entry] : rooms_) {
    const RoomListing& room = entry.listing;
    if (room.version != version || !room.open || !room.visible) continue;
    if (!onlyServer.empty() && room.server != onlyServer) continue;
    if (maxPlayers > 0 && room.maxPlayers != maxPlayers) continue;
    if (!MatchesProperties(room.lobbyProperties, expected) || Seats(entry, now) >= room.maxPlayers) continue;
    matches.push_back(&entry);
  }
  // Must come before the pick, because size() - 1 would wrap on an empty list.
  if (matches.empty()) return std::nullopt;
  return Hold(*matches[std::uniform_int_distribution<size_t>(0, matches.size() - 1)(random_)], now);
}

// Does not check for space itself; callers first compare Seats with maxPlayers, using the same
// now. With holdSeconds at 10, a hold made at 100 runs out at 110.
SeatHold InMemoryRoomDirectory::Hold(Entry& entry, double now) {
  SeatHold hold{entry.listing, NewSeatToken()};
  entry.holds[hold.token] = now + holdSeconds;
  tokens_[hold.token] = HeldSeat{{entry.listing.version, entry.listing.id}, now + holdSeconds};
  return hold;
}

std::optional<SeatHold> InMemoryRoomDirectory::ReserveIn(const std::string& version, const std::string& id) {
  double now = clock();
  auto it = rooms_.find({version, id});
  // A hidden room can still be reached by id; a closed one cannot.
  if (it == rooms_.end() || !it->second.listing.open || Seats(it->second, now) >= it->second.listing.maxPlayers)
    return std::nullopt;
  return Hold(it->second, now);
}

bool InMemoryRoomDirectory::Redeem(const std::string& token, const std::string& version, const std::string& id) {
  auto it = tokens_.find(token);
  if (it == tokens_.end()) return false;
  HeldSeat hold = it->second;
  tokens_.erase(it);  // spent, whatever the outcome
  auto room = rooms_.find(hold.room);
  if (room == rooms_.end()) return false;
  room->second.holds.erase(token);
  // The hold has already left both maps, so a wrong room or a late arrival also frees the seat.
  // Time is tested here because an expired token stays until seats are counted.
  if (hold.room != Key{version, id} || hold.until <= clock()) return false;
  room->second.listing.players += 1;
  return true;
}

void InMemoryRoomDirectory::Cancel(const std::string& token) {
  auto it = tokens_.find(token);
  if (it == tokens_.end()) return;
  auto room = rooms_.find(it->second.room);
  if (room != rooms_.end()) room->second.holds.erase(token);
  tokens_.erase(it);
}

bool InMemoryRoomDirectory::TakeSeat(const std::string& version, const std::string& id) {
  auto it = rooms_.find({version, id});
  if (it == rooms_.end() || Seats(it->second, clock()) >= it->second.listing.maxPlayers) return false;
  it->second.listing.players += 1;
  return true;
}

void InMemoryRoomDirectory::ReleaseSeat(const std::string& version, const std::string& id) {
  auto it = rooms_.find({version, id});
  // The count stops at 0, and an emptied room stays listed until Remove.
  if (it != rooms_.end() && it->second.listing.players > 0) it->second.listing.players -= 1;
}

bool InMemoryRoomDirectory::ClaimCode(const std::string& version, const std::string& code, const std::string& id) {
  auto [it, fresh] = codes_.emplace(Key{version, code}, id);
  return fresh || it->second == id;
}

std::optional<RoomListing> InMemoryRoomDirectory::FindCode(const std::string& version, const std::string& code) {
  auto it = codes_.find({version, code});
  if (it == codes_.end()) return std::nullopt;
  auto room = rooms_.find({version, it->second});
  if (room == rooms_.end()) return std::nullopt;
  return room->second.listing;
}

void InMemoryRoomDirectory::Remove(const std::string& version, const std::string& id) {
  std::erase_if(codes_, [&](const auto& c) { return c.first.first == version && c.second == id; });
  auto it = rooms_.find({version, id});
  if (it == rooms_.end()) return;
  for (const auto& [token, until] : it->second.holds) tokens_.erase(token);
  rooms_.erase(it);
}

}  // namespace pl
