#include "server/redis/RedisRoomDirectory.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/engine/Log.h"
#include "server/SeatToken.h"
#include "server/redis/internal/RedisLink.h"
#include "server/redis/internal/RoomRecord.h"

namespace pl {
namespace {

using redis_detail::DecodeProperties;
using redis_detail::EncodeProperties;
using redis_detail::Fields;
using redis_detail::Reply;
using redis_detail::ToInt;

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// At least 1, because Redis refuses a zero PX and deletes a key given a zero PEXPIRE. 10 s gives
// 10000; 0.0001 s rounds to 0 and becomes 1.
std::string Millis(double seconds) { return std::to_string(std::max<long long>(1, std::llround(seconds * 1000.0))); }

// KEYS: room, holds, seat.  The store's own clock, so servers with skewed clocks agree.
constexpr const char* kNow = R"(
local t = redis.call('TIME')
local now = tonumber(t[1]) * 1000 + math.floor(tonumber(t[2]) / 1000)
)";

// Holds a free seat: ARGV hold ms, lease ms.
constexpr const char* kHoldSeat = R"(
if redis.call('EXISTS', KEYS[1]) == 0 then return -1 end
redis.call('ZREMRANGEBYSCORE', KEYS[2], '-inf', now)
if redis.call('HGET', KEYS[1], 'open') ~= '1' then return 0 end
local players = tonumber(redis.call('HGET', KEYS[1], 'players') or '0')
local seats = tonumber(redis.call('HGET', KEYS[1], 'max') or '0')
if players + redis.call('ZCARD', KEYS[2]) >= seats then return 0 end
redis.call('ZADD', KEYS[2], now + tonumber(ARGV[1]), KEYS[3])
redis.call('PEXPIRE', KEYS[2], ARGV[2])
redis.call('SET', KEYS[3], '1', 'PX', ARGV[1])
return 1
)";

// Turns a held seat into a player's seat, once.
constexpr const char* kRedeem = R"(
if redis.call('DEL', KEYS[3]) == 0 then return 0 end
local until_ = redis.call('ZSCORE', KEYS[2], KEYS[3])
redis.call('ZREM', KEYS[2], KEYS[3])
if not until_ or tonumber(until_) <= now then return 0 end
if redis.call('EXISTS', KEYS[1]) == 0 then return 0 end
redis.call('HINCRBY', KEYS[1], 'players', 1)
return 1
)";

// Gives up a hold without touching the player count. After a redeem both entries are already gone,
// so a late cancel changes nothing.
constexpr const char* kCancel = R"(
redis.call('DEL', KEYS[3])
redis.call('ZREM', KEYS[2], KEYS[3])
return 1
)";

// A seat for a player coming back by id, when one is free.
constexpr const char* kTakeSeat = R"(
if redis.call('EXISTS', KEYS[1]) == 0 then return 0 end
redis.call('ZREMRANGEBYSCORE', KEYS[2], '-inf', now)
if redis.call('HGET', KEYS[1], 'open') ~= '1' then return 0 end
local players = tonumber(redis.call('HGET', KEYS[1], 'players') or '0')
if players + redis.call('ZCARD', KEYS[2]) >= tonumber(redis.call('HGET', KEYS[1], 'max') or '0') then return 0 end
redis.call('HINCRBY', KEYS[1], 'players', 1)
return 1
)";

// The room is tested first because HINCRBY on an expired key would create a hash with no lease.
// The count stops at zero.
constexpr const char* kReleaseSeat = R"(
if redis.call('EXISTS', KEYS[1]) == 0 then return 0 end
if tonumber(redis.call('HGET', KEYS[1], 'players') or '0') > 0 then redis.call('HINCRBY', KEYS[1], 'players', -1) end
return 1
)";

}  // namespace

// Tries the store at once. A failure here is no error: the object still works, and later calls try
// again through Reach.
RedisRoomDirectory::RedisRoomDirectory(RedisAddress address, Timing timing, std::string keyPrefix)
    : clock(SteadySeconds),
      address_(std::move(address)),
      timing_(timing),
      prefix_(std::move(keyPrefix)),
      link_(std::make_unique<redis_detail::RedisLink>()),
      random_(std::random_device{}()) {
  Reach();
}

RedisRoomDirectory::~RedisRoomDirectory() = default;

// Tells the last known state of the link without asking the store; a lost store shows up only when
// a command fails.
bool RedisRoomDirectory::shared() const { return link_->open(); }

std::string RedisRoomDirectory::RoomKey(const std::string& version, const std::string& id) const {
  return prefix_ + ":{" + version + ":" + id + "}:room";
}
std::string RedisRoomDirectory::HoldsKey(const std::string& version, const std::string& id) const {
  return prefix_ + ":{" + version + ":" + id + "}:holds";
}
std::string RedisRoomDirectory::SeatKey(const std::string& version, const std::string& id,
                                        const std::string& token) const {
  return prefix_ + ":{" + version + ":" + id + "}:seat:" + token;
}
std::string RedisRoomDirectory::IndexKey(const std::string& version) const { return prefix_ + ":rooms:" + version; }
std::string RedisRoomDirectory::CodeKey(const std::string& version, const std::string& code) const {
  return prefix_ + ":code:{" + version + ":" + code + "}";
}

// True when the link is open, connecting first if the retry time has come. Callers take false as
// "no store for now" and go on without it.
bool RedisRoomDirectory::Reach() {
  if (link_->open()) return true;
  double now = clock();
  if (now < next_retry_) return false;
  // Set before the attempt, because a failing Open can block for the whole timeout; calls in
  // between then return at once.
  next_retry_ = now + timing_.retrySeconds;
  std::string error;
  if (!link_->Open(address_, timing_.commandTimeoutMs, &error)) {
    if (!lost_logged_)
      Log::Warning("Room directory: the Redis store at " + address_.ToString() + " is out of reach (" + error +
                   "); this server hosts its own rooms only until it answers");
    lost_logged_ = true;
    return false;
  }
  if (lost_logged_) Log::Info("Room directory: the Redis store at " + address_.ToString() + " answers again");
  lost_logged_ = false;
  // The leases may have run out while the link was down, so the next Maintain must not wait for
  // its renewal time.
  relist_ = true;
  return true;
}

// Call after a command gave no reply. It moves the next attempt retrySeconds ahead, so the calls
// that follow fail quickly instead of each waiting on the store.
void RedisRoomDirectory::LinkFailed() {
  if (!lost_logged_)
    Log::Warning("Room directory: lost the Redis store at " + address_.ToString() + " (" + link_->lastError() +
                 "); this server hosts its own rooms only until it answers");
  lost_logged_ = true;
  link_->Close();
  next_retry_ = clock() + timing_.retrySeconds;
}

std::vector<std::vector<std::string>> RedisRoomDirectory::ListCommands(const RoomListing& room) const {
  std::string key = RoomKey(room.version, room.id), lease = Millis(timing_.leaseSeconds);
  return {
      {"HSET", key, "label", room.label, "server", room.server, "max", std::to_string(room.maxPlayers), "open",
       room.open ? "1" : "0", "visible", room.visible ? "1" : "0", "props", EncodeProperties(room.lobbyProperties),
       "players", std::to_string(room.players)},
      {"PEXPIRE", key, lease},
      {"PEXPIRE", HoldsKey(room.version, room.id), lease},
      {"SADD", IndexKey(room.version), room.id},
      // The code lives with the room's lease; taken again should it have run out meanwhile.
      {"SET", CodeKey(room.version, room.label), room.id, "PX", lease, "NX"},
      {"PEXPIRE", CodeKey(room.version, room.label), lease},
      // The index outlives every lease a little; the stale ids in it are dropped when read.
      {"PEXPIRE", IndexKey(room.version), Millis(timing_.leaseSeconds * 3)},
  };
}

bool RedisRoomDirectory::Register(const RoomListing& room) {
  // Noted before the store is tried, so size() counts the room even when it could not be listed.
  own_.insert({room.version, room.id});
  if (!Reach()) return false;
  RoomListing first = room;
  // The listing starts with one seat taken, whatever count the caller's room carries.
  first.players = 1;
  if (!link_->Pipeline(ListCommands(first))) {
    LinkFailed();
    return false;
  }
  return true;
}

// Puts kNow in front of the source, so a script can use `now` and must not declare it itself. All
// three keys are passed even if a script uses fewer. An unreachable store, a script error and a
// refusal all give 0, so callers test for 1.
long long RedisRoomDirectory::Script(const char* source, const std::string& version, const std::string& id,
                                     const std::string& token, std::vector<std::string> args) {
  if (!Reach()) return 0;
  std::vector<std::string> command{"EVAL", std::string(kNow) + source, "3", RoomKey(version, id),
                                   HoldsKey(version, id), SeatKey(version, id, token)};
  command.insert(command.end(), args.begin(), args.end());
  auto reply = link_->Command(command);
  if (!reply) {
    LinkFailed();
    return 0;
  }
  if (reply->isError()) {
    Log::Error("Room directory: a seat script failed: " + reply->text);
    return 0;
  }
  return reply->integer;
}

// Works in two steps: read all rooms of the version and filter them here, then hold a seat by
// script. The readings may be out of date by then, so the script checks again and its answer
// decides.
std::optional<SeatHold> RedisRoomDirectory::ReserveRandom(const std::string& version, const RoomProperties& expected,
                                                          int maxPlayers, const std::string& onlyServer) {
  if (!Reach()) return std::nullopt;
  auto ids = link_->Command({"SMEMBERS", IndexKey(version)});
  if (!ids) {
    LinkFailed();
    return std::nullopt;
  }
  if (ids->elements.empty()) return std::nullopt;
  std::vector<std::vector<std::string>> reads;
  for (const Reply& id : ids->elements) reads.push_back({"HGETALL", RoomKey(version, id.text)});
  // One round trip for all rooms. Replies come in the order of the commands, so rooms[i] belongs
  // to ids[i].
  auto rooms = link_->Pipeline(reads);
  if (!rooms) {
    LinkFailed();
    return std::nullopt;
  }
  std::vector<RoomListing> matches;
  std::vector<std::string> stale;
  for (size_t i = 0; i < rooms->size(); ++i) {
    auto fields = Fields((*rooms)[i]);
    const std::string& id = ids->elements[i].text;
    // The room's lease ran out, but its id is still in the index.
    if (fields.empty()) {
      stale.push_back(id);
      continue;
    }
    RoomListing room{version, id, fields["label"], {}, ToInt(fields["players"]), ToInt(fields["max"]),
                     fields["open"] == "1", fields["visible"] == "1", fields["server"]};
    auto props = DecodeProperties(fields["props"]);
    // Holds are not counted here. A room of 4 with 3 players and 1 hold passes this test, and the
    // script then refuses it because 3 + 1 >= 4.
    if (!props || !room.open || !room.visible || room.players >= room.maxPlayers) continue;
    if (!onlyServer.empty() && room.server != onlyServer) continue;
    if (maxPlayers > 0 && room.maxPlayers != maxPlayers) continue;
    room.lobbyProperties = std::move(*props);
    if (MatchesProperties(room.lobbyProperties, expected)) matches.push_back(std::move(room));
  }
  if (!stale.empty()) {
    std::vector<std::string> drop{"SREM", IndexKey(version)};
    drop.insert(drop.end(), stale.begin(), stale.end());
    if (!link_->Command(drop)) LinkFailed();
  }
  // A random order spreads joiners over the matching rooms; when one refuses, the next is tried.
  std::shuffle(matches.begin(), matches.end(), random_);
  for (RoomListing& room : matches) {
    std::string token = NewSeatToken();
    if (Script(kHoldSeat, version, room.id, token, {Millis(timing_.holdSeconds), Millis(timing_.leaseSeconds)}) ==
        1) {
      // Remembers the room, since Cancel is given only the token.
      held_[token] = {version, room.id};
      return SeatHold{std::move(room), token};
    }
  }
  return std::nullopt;
}

// Holds a seat in a named room. Unlike ReserveRandom it does not look at visibility, server or
// properties; the script still demands an open room with a free seat. The listing returned was
// read before the hold, so its player count leaves the held seat out.
std::optional<SeatHold> RedisRoomDirectory::ReserveIn(const std::string& version, const std::string& id) {
  if (!Reach()) return std::nullopt;
  auto room = link_->Command({"HGETALL", RoomKey(version, id)});
  if (!room) {
    LinkFailed();
    return std::nullopt;
  }
  auto fields = Fields(*room);
  if (fields.empty()) return std::nullopt;
  std::string token = NewSeatToken();
  if (Script(kHoldSeat, version, id, token, {Millis(timing_.holdSeconds), Millis(timing_.leaseSeconds)}) != 1)
    return std::nullopt;
  held_[token] = {version, id};
  RoomListing listing{version, id, fields["label"], DecodeProperties(fields["props"]).value_or(RoomProperties{}),
                      ToInt(fields["players"]), ToInt(fields["max"]), fields["open"] == "1", fields["visible"] == "1",
                      fields["server"]};
  return SeatHold{std::move(listing), token};
}

// The token need not be in held_: another server may have reserved the seat, which is why the
// caller names the room. The script deletes the seat key first, so a second redeem of the same
// token gets 0.
bool RedisRoomDirectory::Redeem(const std::string& token, const std::string& version, const std::string& id) {
  held_.erase(token);
  if (token.empty()) return false;
  return Script(kRedeem, version, id, token, {}) == 1;
}

// Ignores tokens this server did not hold or has already redeemed. If the store is out of reach
// the entry is dropped all the same, and the hold ends by its own expiry.
void RedisRoomDirectory::Cancel(const std::string& token) {
  auto it = held_.find(token);
  if (it == held_.end()) return;
  Script(kCancel, it->second.first, it->second.second, token, {});
  held_.erase(it);
}

bool RedisRoomDirectory::TakeSeat(const std::string& version, const std::string& id) {
  // The "-" only fills the seat key's place; this script does not use that key.
  return Script(kTakeSeat, version, id, "-", {}) == 1;
}

// The result is not needed: if the store misses the release, the next renewal writes the count
// that ownRooms reports.
void RedisRoomDirectory::ReleaseSeat(const std::string& version, const std::string& id) {
  Script(kReleaseSeat, version, id, "-", {});
}

bool RedisRoomDirectory::ClaimCode(const std::string& version, const std::string& code, const std::string& id) {
  if (!Reach()) return true;
  auto reply = link_->Command({"SET", CodeKey(version, code), id, "PX", Millis(timing_.leaseSeconds), "NX", "GET"});
  if (!reply) {
    LinkFailed();
    return true;
  }
  // GET with NX answers the holder before the call: none (taken now), or this room already.
  return reply->isNil() || reply->text == id;
}

std::optional<RoomListing> RedisRoomDirectory::FindCode(const std::string& version, const std::string& code) {
  if (!Reach()) return std::nullopt;
  auto id = link_->Command({"GET", CodeKey(version, code)});
  if (!id) {
    LinkFailed();
    return std::nullopt;
  }
  if (id->isNil() || id->text.empty()) return std::nullopt;
  auto room = link_->Command({"HGETALL", RoomKey(version, id->text)});
  if (!room) {
    LinkFailed();
    return std::nullopt;
  }
  auto fields = Fields(*room);
  if (fields.empty()) return std::nullopt;
  return RoomListing{version, id->text, fields["label"], DecodeProperties(fields["props"]).value_or(RoomProperties{}),
                     ToInt(fields["players"]), ToInt(fields["max"]), fields["open"] == "1", fields["visible"] == "1",
                     fields["server"]};
}

void RedisRoomDirectory::Remove(const std::string& version, const std::string& id) {
  own_.erase({version, id});
  if (!Reach()) return;
  // The room's code goes with it, unless another room holds that code by now.
  if (auto label = link_->Command({"HGET", RoomKey(version, id), "label"}); label && !label->isNil()) {
    if (!link_->Command({"EVAL", "if redis.call('GET', KEYS[1]) == ARGV[1] then redis.call('DEL', KEYS[1]) end return 1",
                         "1", CodeKey(version, label->text), id}))
      LinkFailed();
  }
  if (!link_->Pipeline({{"DEL", RoomKey(version, id), HoldsKey(version, id)}, {"SREM", IndexKey(version), id}}))
    LinkFailed();
}

// Meant to be called often; most calls return at the first test. With a lease of 10 s the rooms
// are renewed about every 3.3 s, so one missed renewal does not unlist them.
void RedisRoomDirectory::Maintain(const std::function<std::vector<RoomListing>()>& ownRooms) {
  double now = clock();
  // A server that sits waiting on the store must still renew in time: a third of the lease.
  if (now < next_renew_ && !relist_) {
    // Before the renewal is due there is work only if the link is down and a retry is allowed;
    // then the code goes on to reconnect.
    if (link_->open() || now < next_retry_) return;
  }
  if (!Reach()) return;
  next_renew_ = now + timing_.leaseSeconds / 3.0;
  bool relisting = relist_;
  // Cleared before the attempt and set again if the pipeline fails, so a half-done listing is
  // repeated in full after reconnecting.
  relist_ = false;
  std::vector<std::vector<std::string>> commands;
  std::vector<RoomListing> rooms = ownRooms();
  for (const RoomListing& room : rooms) {
    auto more = ListCommands(room);
    commands.insert(commands.end(), more.begin(), more.end());
  }
  if (commands.empty()) return;
  if (!link_->Pipeline(commands)) {
    LinkFailed();
    relist_ = true;
    return;
  }
  if (relisting) Log::Info("Room directory: " + std::to_string(rooms.size()) + " rooms of this server listed again");
}

}  // namespace pl
