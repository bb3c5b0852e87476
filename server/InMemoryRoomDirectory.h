#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <utility>

#include "server/RoomDirectory.h"

namespace pl {

// The room directory of a single server process; several servers in one process (tests) may
// share one and see it as a shared lobby.
class InMemoryRoomDirectory : public RoomDirectory {
 public:
  InMemoryRoomDirectory();
  explicit InMemoryRoomDirectory(uint32_t seed);

  bool Register(const RoomListing& room) override;
  std::optional<SeatHold> ReserveRandom(const std::string& version, const RoomProperties& expected, int maxPlayers,
                                        const std::string& onlyServer) override;
  std::optional<SeatHold> ReserveIn(const std::string& version, const std::string& id) override;
  bool Redeem(const std::string& token, const std::string& version, const std::string& id) override;
  void Cancel(const std::string& token) override;
  bool TakeSeat(const std::string& version, const std::string& id) override;
  void ReleaseSeat(const std::string& version, const std::string& id) override;
  void Remove(const std::string& version, const std::string& id) override;
  bool ClaimCode(const std::string& version, const std::string& code, const std::string& id) override;
  std::optional<RoomListing> FindCode(const std::string& version, const std::string& code) override;
  bool shared() const override { return sharedLobby; }
  size_t size() const override { return rooms_.size(); }

  bool sharedLobby = false;
  double holdSeconds = 10.0;  // how long a held seat waits for its player
  // Seconds on the clock the holds use; steady time unless a test sets it.
  std::function<double()> clock;

 private:
  using Key = std::pair<std::string, std::string>;  // version, id
  struct Entry {
    RoomListing listing;
    std::map<std::string, double> holds;  // token -> when it runs out
  };
  struct HeldSeat {
    Key room;
    double until = 0;
  };
  void DropExpired(Entry& entry, double now);
  int Seats(Entry& entry, double now);
  SeatHold Hold(Entry& entry, double now);

  std::map<Key, Entry> rooms_;
  std::map<std::string, HeldSeat> tokens_;
  std::map<Key, std::string> codes_;  // version, code -> room id
  std::mt19937 random_;
};

}  // namespace pl
