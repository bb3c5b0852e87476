#pragma once

#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>

#include "server/RoomDirectory.h"
#include "server/redis/RedisAddress.h"

namespace pl {

namespace redis_detail {
class RedisLink;
}

// The lobby of several room servers, kept in one Redis. Each server lists its rooms under a
// lease (key expiry) that it renews, so the rooms of a server that dies leave the lobby when
// the lease runs out. Holding, redeeming and taking a seat are Lua scripts: each checks and
// changes a room's seats in one step on the store, so two joiners on two servers never get
// the last seat both.
//
// Every key of a room carries the room in a hash tag ({version:id}), so a room's scripts touch
// one slot and the layout also fits Redis Cluster.
//
// When the store is out of reach the server keeps its own rooms: the loss is logged once,
// shared() turns false (no cross-server joins), and Maintain tries again every
// `retrySeconds`, listing every room of the server again once the store answers.
class RedisRoomDirectory : public RoomDirectory {
 public:
  struct Timing {
    double leaseSeconds = 10.0;  // a server's rooms leave the lobby this long after it stops renewing
    double holdSeconds = 10.0;  // a held seat waits this long for its player
    double retrySeconds = 1.0;  // between attempts to reach a lost store
    int commandTimeoutMs = 250;
  };

  RedisRoomDirectory(RedisAddress address, Timing timing, std::string keyPrefix = "pitlane");
  ~RedisRoomDirectory() override;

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
  void Maintain(const std::function<std::vector<RoomListing>()>& ownRooms) override;
  bool shared() const override;
  bool reachable() const override { return shared(); }
  // The rooms this server has listed.
  size_t size() const override { return own_.size(); }

  // Seconds on the clock that paces renewals and retries; steady time unless a test sets it.
  std::function<double()> clock;

 private:
  std::string RoomKey(const std::string& version, const std::string& id) const;
  std::string HoldsKey(const std::string& version, const std::string& id) const;
  std::string SeatKey(const std::string& version, const std::string& id, const std::string& token) const;
  std::string IndexKey(const std::string& version) const;
  // A code is a key of its own, outside any room's slot: pitlane:code:{VERSION:CODE}.
  std::string CodeKey(const std::string& version, const std::string& code) const;
  std::vector<std::vector<std::string>> ListCommands(const RoomListing& room) const;
  // Runs a seat script on one room; 1 when it did its work.
  long long Script(const char* source, const std::string& version, const std::string& id, const std::string& token,
                   std::vector<std::string> args);
  bool Reach();
  void LinkFailed();

  RedisAddress address_;
  Timing timing_;
  std::string prefix_;
  std::unique_ptr<redis_detail::RedisLink> link_;
  bool lost_logged_ = false;
  double next_retry_ = 0;
  double next_renew_ = 0;
  bool relist_ = false;  // the store came back: list every room again at the next Maintain
  std::set<std::pair<std::string, std::string>> own_;
  std::map<std::string, std::pair<std::string, std::string>> held_;  // token -> room it holds a seat in
  std::mt19937 random_;
};

}  // namespace pl
