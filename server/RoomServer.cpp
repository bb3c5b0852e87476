#include "server/RoomServer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/net/CarSnapshot.h"
#include "platform/net/NetStream.h"
#include "server/SeatToken.h"

namespace pl {
namespace {

constexpr int kViewsPerActor = 1000;  // the clients' view-id rule: actor * 1000 + 1..999

// Rejects control bytes and DEL but lets bytes from 0x80 up pass, so UTF-8 text is accepted. The
// empty string passes too; callers that need text test for that themselves.
bool Printable(const std::string& s) {
  return std::none_of(s.begin(), s.end(), [](char c) {
    // Where char is signed, bytes above 0x7f are negative and would count as control characters
    // without this cast.
    auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7f;
  });
}

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(Quat q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }

// The steady clock does not jump when the system time is set, so token refills, timeouts and tick
// slots cannot run backwards.
double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The kind byte of a message on the wire.
template <typename M>
uint8_t KindOf() {
  static const auto kind = static_cast<uint8_t>(NetMessage(M{}).index() + 1);
  return kind;
}

msg::JoinFailed Failed(msg::JoinFailed::Op op, JoinError code, std::string text) {
  return msg::JoinFailed{op, static_cast<int32_t>(code), std::move(text)};
}

}  // namespace

RoomServer::RoomServer(ServerTransport& transport, RoomDirectory& directory, ServerLimits limits, std::string address)
    : clock(SteadySeconds), transport_(transport), directory_(directory), limits_(limits), address_(std::move(address)) {}

void RoomServer::Poll(int timeoutMs) {
  TransportEvent event;
  // A poll that does not wait reads what came first, so the states aimed at a tick now due go
  // out in it. One that waits is woken a little early rather than late: the wait is in whole
  // milliseconds.
  int wait = timeoutMs > 0 ? std::min(timeoutMs, static_cast<int>(RunTicks() * 1000.0)) : 0;
  int handled = 0;
  while (transport_.Poll(event, std::max(wait, 0))) {
    wait = 0;
    switch (event.kind) {
      case TransportEvent::Kind::Connected: Connected(event.peer, event.address); break;
      case TransportEvent::Kind::Received: Received(event.peer, static_cast<Peer*>(event.attached), event.data); break;
      case TransportEvent::Kind::Disconnected: Disconnected(event.peer); break;
    }
    // Under a flood of events the tick still goes out on time.
    if (++handled % 64 == 0) RunTicks();
  }
  RunTicks();
  for (const RefusedConnects& r : transport_.TakeRefusedConnects()) {
    stats_.connectsRefused += r.count;
    LogLink("Room server: " + std::to_string(r.count) + " connect requests from " + r.address +
            " turned away, that address holds " + std::to_string(r.halfOpen) + " half-open links");
  }
  DropSilentLinks();
  directory_.Maintain([this] { return OwnListings(); });
  transport_.Flush();
}

double RoomServer::RunTicks() {
  double now = clock();
  int slots = std::max(1, limits_.tickSlots);
  double slotLength = 1.0 / (std::max(1, limits_.ticksPerSecond) * slots);
  auto slot = static_cast<int64_t>(std::floor(now / slotLength));
  // Slots missed while the server was busy still send their rooms' ticks, late.
  int64_t first = last_slot_ < 0 ? slot : std::max(last_slot_ + 1, slot - slots + 1);
  for (int64_t s = first; s <= slot && last_slot_ != slot; ++s) {
    auto wire = static_cast<uint16_t>(s / slots);
    auto sentAt = static_cast<uint16_t>(static_cast<int64_t>(std::floor(now * 1e4)));
    auto inSlot = slot_rooms_.find(static_cast<int>(s % slots));
    if (inSlot == slot_rooms_.end()) continue;
    for (Room* entry : inSlot->second) {
      // A named reference, not a structured binding: the fuzz build's clang cannot capture those.
      Room& room = *entry;
      if (!room.snapshots.hasReceivers()) continue;
      // Each receiver was added with its peer, which stays while it is one (Leave takes it out).
      room.snapshots.Tick(wire, sentAt, [&](int, void* tag, const msg::Snapshots& snapshot) {
        const Peer& peer = *static_cast<const Peer*>(tag);
        if (peer.datagramKey == 0) return SendTo(peer.id, snapshot, Delivery::Unreliable);
        datagram_.clear();
        WriteDatagramPrefix(datagram_, peer.datagramKey);
        AppendMessage(datagram_, snapshot);
        transport_.QueueDatagram(peer.id, datagram_.data(), datagram_.size());
      });
    }
  }
  // Every receiver's datagram of the slot in one go.
  transport_.SendQueued();
  last_slot_ = slot;
  return static_cast<double>(slot + 1) * slotLength - now;
}

int RoomServer::SlotForRoom(int seats) const {
  // The first slot with room for these seats, so a quiet server ticks in a few slots and sleeps
  // between them; when every slot is that full, the one with the fewest.
  int slots = std::max(1, limits_.tickSlots);
  int best = 0, bestSeats = INT32_MAX;
  for (int s = 0; s < slots; ++s) {
    int taken = 0;
    if (auto it = slot_rooms_.find(s); it != slot_rooms_.end())
      for (const Room* room : it->second) taken += room->options.maxPlayers;
    if (taken + seats <= limits_.seatsPerTickSlot) return s;
    if (taken < bestSeats) best = s, bestSeats = taken;
  }
  return best;
}

double RoomServer::SecondsToNextTick() const {
  double now = clock();
  int slots = std::max(1, limits_.tickSlots);
  double slotLength = 1.0 / (std::max(1, limits_.ticksPerSecond) * slots);
  auto slot = static_cast<int64_t>(std::floor(now / slotLength));
  // Older games get each state as it comes: with one in a room the server wakes every slot.
  if (plain_members_ > 0) return static_cast<double>(slot + 1) * slotLength - now;
  for (int64_t s = slot + 1; s <= slot + slots; ++s)
    if (auto it = slot_rooms_.find(static_cast<int>(s % slots)); it != slot_rooms_.end() && !it->second.empty())
      return static_cast<double>(s) * slotLength - now;
  return 1.0;
}

// Labels need not be unique, so the players of every matching room are added up.
int RoomServer::PlayersIn(const std::string& version, const std::string& labelOrId) const {
  int players = 0;
  for (const auto& [key, room] : rooms_)
    if (room.version == version && (room.label == labelOrId || room.id == labelOrId))
      players += static_cast<int>(room.members.size());
  return players;
}

void RoomServer::Shutdown(const std::string& message) {
  for (const auto& [id, peer] : peers_)
    if (peer.features & msg::ClientFeatures::kServerClosing) SendTo(id, msg::ServerClosing{message});
  transport_.Flush();
  for (const auto& [key, room] : rooms_) directory_.Remove(room.version, room.id);
  rooms_.clear();
  slot_rooms_.clear();
  plain_members_ = 0;
  codes_.clear();
  for (const auto& [id, peer] : peers_) {
    transport_.Attach(id, nullptr);
    transport_.DisconnectPeer(id);
  }
  peers_.clear();
  linksByAddress_.clear();
  transport_.Flush();
}

RoomListing RoomServer::ListingOf(const Room& room) const {
  RoomListing listing{room.version, room.id, room.label, {}, static_cast<int>(room.members.size()),
                      room.options.maxPlayers, room.options.isOpen, room.options.isVisible, address_};
  // Just the properties the room names for the lobby are listed; a named key that has no value is
  // skipped.
  for (const std::string& key : room.options.customRoomPropertiesForLobby) {
    auto it = room.options.customRoomProperties.find(key);
    if (it != room.options.customRoomProperties.end()) listing.lobbyProperties.insert(*it);
  }
  return listing;
}

std::vector<RoomListing> RoomServer::OwnListings() const {
  std::vector<RoomListing> out;
  out.reserve(rooms_.size());
  for (const auto& [key, room] : rooms_) out.push_back(ListingOf(room));
  return out;
}

void RoomServer::Connected(PeerId id, const std::string& address) {
  std::string who = "client " + std::to_string(id) + (address.empty() ? "" : " from " + address);
  if (peers_.size() >= limits_.maxPeers) {
    ++stats_.linksRefused;
    LogLink("Room server: " + who + " turned away, the server is full");
    transport_.DisconnectPeer(id);
    return;
  }
  if (!address.empty() && limits_.maxLinksPerAddress > 0 && linksByAddress_[address] >= limits_.maxLinksPerAddress) {
    ++stats_.linksRefused;
    LogLink("Room server: " + who + " turned away, that address holds " +
            std::to_string(limits_.maxLinksPerAddress) + " links already");
    transport_.DisconnectPeer(id);
    return;
  }
  Peer& peer = peers_[id];
  peer.id = id;
  peer.address = address;
  if (!address.empty()) ++linksByAddress_[address];
  peer.tokens = limits_.messagesPerSecond;
  peer.lastRefill = clock();
  peer.connectedAt = peer.lastRefill;
  peer.lastRequestAt = peer.lastRefill;
  peer.stateWindowStart = peer.lastRefill;
  // The map's nodes stay where they are until erased (Forget detaches first).
  transport_.Attach(id, &peer);
}

void RoomServer::DropSilentLinks() {
  double now = clock();
  if (now < nextSilenceCheck_) return;
  nextSilenceCheck_ = now + std::min(0.25, limits_.greetingSeconds / 4);
  std::vector<std::pair<PeerId, std::string>> silent;
  for (const auto& [id, peer] : peers_) {
    if (peer.stage == Stage::Connected && now - peer.connectedAt >= limits_.greetingSeconds)
      silent.emplace_back(id, "no greeting within " + std::to_string(static_cast<int>(std::ceil(limits_.greetingSeconds))) + " s");
    // A greeting alone does not keep a link: it must go on to a room.
    bool lobby = peer.stage == Stage::Greeted || peer.stage == Stage::InLobby;
    if (lobby && now - peer.lastRequestAt >= limits_.lobbyIdleSeconds)
      silent.emplace_back(id, "idle in the lobby for " + std::to_string(static_cast<int>(std::ceil(limits_.lobbyIdleSeconds))) + " s");
  }
  for (const auto& [id, why] : silent) {
    Peer& peer = peers_.at(id);
    ++stats_.linksDropped;
    LogLink("Room server: client " + std::to_string(id) + (peer.address.empty() ? "" : " from " + peer.address) +
            " dropped, " + why);
    Forget(id);
    transport_.DisconnectPeer(id);
  }
}

// A window opens with the first line that arrives 60 s or more after the last one opened. Lines
// over the limit are just counted, and the line that opens the next window reports that count
// first.
void RoomServer::LogLink(const std::string& line) {
  double now = clock();
  if (now - linkLogWindowStart_ >= 60.0) {
    if (linkLogsHeld_ > 0)
      Log::Warning("Room server: " + std::to_string(linkLogsHeld_) + " more refused or dropped links in the last minute");
    linkLogWindowStart_ = now;
    linkLogLines_ = 0;
    linkLogsHeld_ = 0;
  }
  if (linkLogLines_ < limits_.loggedLinksPerMinute) {
    ++linkLogLines_;
    Log::Warning(line);
  } else {
    ++linkLogsHeld_;
  }
}

void RoomServer::Forget(PeerId id) {
  auto it = peers_.find(id);
  if (it == peers_.end()) return;
  Leave(it->second, false);
  if (!it->second.address.empty()) {
    auto count = linksByAddress_.find(it->second.address);
    if (count != linksByAddress_.end() && --count->second == 0) linksByAddress_.erase(count);
  }
  transport_.Attach(id, nullptr);
  peers_.erase(it);
}

void RoomServer::Disconnected(PeerId id) { Forget(id); }

bool RoomServer::TakeToken(Peer& peer, double now) {
  peer.tokens = std::min<double>(limits_.messagesPerSecond, peer.tokens + (now - peer.lastRefill) * limits_.messagesPerSecond);
  peer.lastRefill = now;
  if (peer.tokens < 1.0) return false;
  peer.tokens -= 1.0;
  return true;
}

void RoomServer::Received(PeerId id, Peer* attached, const std::vector<uint8_t>& data) {
  if (!attached || attached->id != id) {
    auto it = peers_.find(id);
    if (it == peers_.end()) return;
    attached = &it->second;
  }
  Peer& peer = *attached;
  ++stats_.received;
  double now = clock();  // once a packet: a busy server reads ten thousand a second
  // Counted before the rate limit, which only cuts a flood: a game sends ten car states a
  // second, so one that sends far more is broken or hostile and goes.
  if (!data.empty() && (data[0] == KindOf<msg::State>() || data[0] == KindOf<msg::PackedState>())) {
    if (now - peer.stateWindowStart >= 1.0) {
      peer.stateWindowStart = now;
      peer.stateWindowCount = 0;
    }
    // Each object a player owns sends its own states: the bound is per object.
    if (++peer.stateWindowCount > limits_.maxStatesPerSecond) {
      Room* room = RoomOf(peer);
      int owned = room ? static_cast<int>(std::count_if(room->objects.begin(), room->objects.end(), [&](const auto& o) {
        return o.second.owner == peer.actor;
      })) : 0;
      owned = std::max(1, owned);
      int bound = limits_.maxStatesPerSecond * owned;
      if (peer.stateWindowCount > bound)
        return Kick(peer, "sent more than " + std::to_string(bound) + " states within a second for " +
                              std::to_string(owned) + (owned == 1 ? " object" : " objects") +
                              " (a game sends 10 an object)");
    }
  }
  if (!TakeToken(peer, now)) {
    ++stats_.rateLimited;
    return;
  }
  // A car state, most of what a server reads, is taken where it lies.
  PackedStateView packed;
  if (data.size() <= limits_.maxPacketBytes && ReadPackedState(data.data(), data.size(), &packed)) {
    peer.lastRequestAt = now;
    return TakePackedState(peer, packed);
  }
  std::string why;
  auto message = data.size() > limits_.maxPacketBytes ? std::nullopt : DecodeMessage(data, &why);
  if (!message) {
    ++stats_.malformed;
    if (why.empty()) why = "packet over the size limit";
    if (++peer.malformed <= limits_.loggedRefusalsPerPeer)
      Log::Warning("Room server: client " + std::to_string(id) + " sent a bad packet (" + why + ")");
    if (peer.malformed >= limits_.maxMalformedPerPeer) Kick(peer, "too many bad packets");
    return;
  }
  peer.lastRequestAt = now;
  On(peer, *message);
}

void RoomServer::Refuse(Peer& peer, const NetMessage& message, const std::string& why) {
  Refuse(peer, MessageName(message), why);
}

void RoomServer::Refuse(Peer& peer, const char* what, const std::string& why) {
  ++stats_.refused;
  if (++peer.refusals <= limits_.loggedRefusalsPerPeer)
    Log::Warning("Room server: refused " + std::string(what) + " from client " +
                 std::to_string(peer.id) + ": " + why);
  if (peer.refusals >= limits_.maxRefusedPerPeer) Kick(peer, "too many refused messages");
}

void RoomServer::Kick(Peer& peer, const std::string& why) {
  ++stats_.disconnected;
  Log::Warning("Room server: client " + std::to_string(peer.id) + " disconnected: " + why);
  PeerId id = peer.id;
  Forget(id);  // `peer` is gone from here on
  transport_.DisconnectPeer(id);
}

void RoomServer::SendTo(PeerId id, const NetMessage& message, Delivery delivery) {
  transport_.Send(id, EncodeMessage(message), delivery);
}

// Returns before encoding when nobody needs the plain form; otherwise the message is encoded once
// and the same bytes go to each such member.
void RoomServer::SendToPlainMembers(const Room& room, const NetMessage& message, int exceptActor) {
  if (room.plainMembers == 0) return;
  auto bytes = EncodeMessage(message);
  for (const auto& [actor, id] : room.members) {
    if (actor == exceptActor) continue;
    auto peer = peers_.find(id);
    if (peer != peers_.end() && !peer->second.snapshots) transport_.Send(id, bytes, Delivery::Unreliable);
  }
}

// Unpacks the packed car on first need and keeps the result, so later joiners cost nothing more.
// This relies on the PackedState handler clearing lastState whenever it stores a new car. An empty
// result means that the object has had no state yet.
const std::vector<uint8_t>& RoomServer::LastStream(Object& object) {
  if (object.lastState.empty() && object.packed) object.lastState = object.packed->Unpack().ToStream();
  return object.lastState;
}

void RoomServer::SendToRoom(const Room& room, const NetMessage& message, int exceptActor, Delivery delivery) {
  auto bytes = EncodeMessage(message);
  for (const auto& [actor, id] : room.members)
    if (actor != exceptActor) transport_.Send(id, bytes, delivery);
}

RoomServer::Room* RoomServer::RoomOf(const Peer& peer) {
  // The room outlives its members: it goes with its last one (Leave).
  return peer.stage == Stage::InRoom ? peer.joined : nullptr;
}

void RoomServer::On(Peer& peer, const NetMessage& message) {
  std::visit([&](const auto& m) { On(peer, m); }, message);
}

// Catches the message types that have no handler of their own. Without it such a message would
// convert back to NetMessage, pick the dispatching overload again and recurse without end.
template <typename M>
void RoomServer::On(Peer& peer, const M& m) {
  Refuse(peer, NetMessage{m}, "only the server sends this");
}

void RoomServer::On(Peer& peer, const msg::Hello& m) {
  if (peer.stage != Stage::Connected) return Refuse(peer, m, "already greeted");
  if (m.protocol != kRoomProtocolVersion)
    return Kick(peer, "speaks protocol " + std::to_string(m.protocol) + ", this server " +
                          std::to_string(kRoomProtocolVersion));
  if (m.gameVersion.empty() || !Printable(m.gameVersion)) return Kick(peer, "no usable game version");
  // The version is part of the room key, so clients of different game versions do not meet even
  // when they use the same room id.
  peer.version = m.gameVersion;
  // An unprintable name is blanked here, while SetName refuses it.
  peer.nickName = Printable(m.nickName) ? m.nickName : std::string();
  peer.stage = Stage::Greeted;
  SendTo(peer.id, msg::Welcome{});
}

void RoomServer::On(Peer& peer, const msg::JoinLobby& m) {
  if (peer.stage != Stage::Greeted && peer.stage != Stage::InLobby) return Refuse(peer, m, "not greeted, or in a room");
  peer.stage = Stage::InLobby;
  SendTo(peer.id, msg::LobbyJoined{});
}

void RoomServer::DropHold(Peer& peer) {
  if (peer.heldToken.empty()) return;
  directory_.Cancel(peer.heldToken);
  peer.heldToken.clear();
}

bool RoomServer::MayHold(const Peer& peer) {
  if (peer.address.empty() || limits_.maxHoldsPerAddress == 0) return true;
  auto it = holdsByAddress_.find(peer.address);
  if (it == holdsByAddress_.end()) return true;
  double now = clock();
  std::erase_if(it->second, [&](double until) { return until <= now; });
  if (it->second.empty()) {
    holdsByAddress_.erase(it);
    return true;
  }
  return it->second.size() < limits_.maxHoldsPerAddress;
}

void RoomServer::SendOn(Peer& peer, const std::string& server, const std::string& roomId, const std::string& token) {
  // The hold outlives this link (the player leaves it for the other server), so the address
  // is charged for it until it runs out.
  peer.heldToken = token;
  if (!peer.address.empty()) holdsByAddress_[peer.address].push_back(clock() + limits_.holdSeconds);
  SendTo(peer.id, msg::Redirect{server, roomId, token});
}

RoomServer::Room* RoomServer::LocalMatch(const Peer& peer, const RoomProperties& expected, int maxPlayers) {
  for (auto& [key, room] : rooms_) {
    const RoomOptions& o = room.options;
    if (room.version != peer.version || !o.isOpen || !o.isVisible) continue;
    if (maxPlayers > 0 && o.maxPlayers != maxPlayers) continue;
    if (static_cast<int>(room.members.size()) >= o.maxPlayers) continue;
    if (MatchesProperties(ListingOf(room).lobbyProperties, expected)) return &room;
  }
  return nullptr;
}

void RoomServer::On(Peer& peer, const msg::JoinRandom& m) {
  using Op = msg::JoinFailed::Op;
  if (peer.stage != Stage::InLobby) return Refuse(peer, m, "not in the lobby");
  DropHold(peer);
  // Only a client that can follow a redirect is offered the rooms of other servers, and only
  // while its address holds few seats there.
  bool anywhere = (peer.features & msg::ClientFeatures::kRedirects) && directory_.shared() && MayHold(peer);
  if (!anywhere) {
    // Only this server's rooms: matched here, without reading the whole lobby; the directory
    // still checks the seat, held seats of arriving players included.
    bool alone = !directory_.reachable();
    for (auto& [key, room] : rooms_) {
      const RoomOptions& o = room.options;
      if (room.version != peer.version || !o.isOpen || !o.isVisible) continue;
      if ((m.maxPlayers > 0 && o.maxPlayers != m.maxPlayers) || static_cast<int>(room.members.size()) >= o.maxPlayers)
        continue;
      if (!MatchesProperties(ListingOf(room).lobbyProperties, m.expected)) continue;
      if (alone || directory_.TakeSeat(room.version, room.id)) return Join(peer, room);
    }
    return SendTo(peer.id, Failed(Op::JoinRandom, JoinError::NoMatchFound, "No match found"));
  }
  // A listing can outlive its room only when another process lies about it; skip those.
  for (int attempt = 0; attempt < 4; ++attempt) {
    auto hold = directory_.ReserveRandom(peer.version, m.expected, m.maxPlayers, anywhere ? std::string() : address_);
    if (!hold) break;
    const RoomListing& room = hold->room;
    if (room.server != address_) {
      if (anywhere) return SendOn(peer, room.server, room.id, hold->token);
      directory_.Cancel(hold->token);
      continue;
    }
    auto it = rooms_.find({room.version, room.id});
    if (it != rooms_.end() && static_cast<int>(it->second.members.size()) < it->second.options.maxPlayers &&
        directory_.Redeem(hold->token, room.version, room.id)) {
      Join(peer, it->second);
      return;
    }
    directory_.Cancel(hold->token);
  }
  // With the lobby out of reach, this server's own rooms still meet.
  if (!directory_.reachable())
    if (Room* room = LocalMatch(peer, m.expected, m.maxPlayers)) return Join(peer, *room);
  SendTo(peer.id, Failed(Op::JoinRandom, JoinError::NoMatchFound, "No match found"));
}

void RoomServer::On(Peer& peer, const msg::JoinRoom& m) {
  using Op = msg::JoinFailed::Op;
  if (peer.stage != Stage::InLobby) return Refuse(peer, m, "not in the lobby");
  DropHold(peer);
  auto it = rooms_.find({peer.version, m.roomId});
  if (it == rooms_.end()) {
    // Coming back to a room of another server of the lobby: only that server can check the
    // rejoin token, so the client is sent on to present it there, with no seat held for it.
    bool anywhere = (peer.features & msg::ClientFeatures::kRedirects) && directory_.shared();
    if (!m.token.empty() && anywhere) {
      auto there = directory_.ReserveIn(peer.version, m.roomId);  // where it is, and whether a seat is free
      if (there) directory_.Cancel(there->token);
      if (there && there->room.server != address_) return SendTo(peer.id, msg::Redirect{there->room.server, m.roomId, {}});
    }
    if (!m.token.empty()) directory_.Cancel(m.token);
    return SendTo(peer.id, Failed(Op::JoinRoom, JoinError::RoomGone, "The room is gone"));
  }
  Room& room = it->second;
  bool free = static_cast<int>(room.members.size()) < room.options.maxPlayers;
  // With the lobby out of reach the room's seats are this server's to count.
  bool alone = !directory_.reachable();
  auto rejoin = m.token.empty() ? room.rejoinTokens.end() : room.rejoinTokens.find(m.token);
  if (rejoin != room.rejoinTokens.end()) {
    if (!free || !room.options.isOpen || !(alone || directory_.TakeSeat(room.version, room.id)))
      return SendTo(peer.id, Failed(Op::JoinRoom, JoinError::RoomFull, "The room is full or closed"));
    room.rejoinTokens.erase(rejoin);  // spent
    return Join(peer, room);
  }
  // A room id reaches every member and every join-random caller: alone it seats nobody.
  if (m.token.empty())
    return SendTo(peer.id, Failed(Op::JoinRoom, JoinError::RoomGone, "Coming back to a room takes its rejoin token"));
  bool seated = directory_.Redeem(m.token, room.version, room.id);
  if (!seated || !free) {
    if (seated) directory_.ReleaseSeat(room.version, room.id);
    return SendTo(peer.id, Failed(Op::JoinRoom, JoinError::RoomGone, "The seat is no longer held"));
  }
  Join(peer, room);
}

void RoomServer::On(Peer& peer, const msg::ClientFeatures& m) {
  if (peer.stage != Stage::Greeted) return Refuse(peer, m, "features come right after the greeting");
  peer.features = m.bits;
  peer.snapshots = (m.bits & msg::ClientFeatures::kSnapshots) != 0;
  if (!peer.snapshots) return;
  SendTo(peer.id, msg::ServerFeatures{msg::ClientFeatures::kSnapshots});
  // Told the tick rate, the game times its car states to meet the ticks.
  if (m.bits & msg::ClientFeatures::kPacedStates)
    SendTo(peer.id, msg::TickRate{static_cast<uint8_t>(std::clamp(limits_.ticksPerSecond, 1, 255))});
}

void RoomServer::On(Peer& peer, const msg::DatagramKey& m) {
  if (peer.stage != Stage::Greeted || !peer.snapshots || !(peer.features & msg::ClientFeatures::kDatagrams))
    return Refuse(peer, m, "datagrams come after declaring them with snapshots, before the lobby");
  if (transport_.sendsDatagrams() && m.key != 0) peer.datagramKey = m.key;
}

void RoomServer::On(Peer& peer, const msg::CreateRoom& m) {
  using Op = msg::JoinFailed::Op;
  if (peer.stage != Stage::InLobby) return Refuse(peer, m, "not in the lobby");
  DropHold(peer);
  if (!Printable(m.name)) {
    ++stats_.refused;
    return SendTo(peer.id, Failed(Op::CreateRoom, JoinError::InvalidRequest, "The room name is not printable"));
  }
  if (rooms_.size() >= limits_.maxRooms)
    return SendTo(peer.id, Failed(Op::CreateRoom, JoinError::TooManyRooms, "The server has no room for more rooms"));
  Room room;
  room.version = peer.version;
  room.id = NewRoomId();
  while (rooms_.count({room.version, room.id})) room.id = NewRoomId();
  room.label = ClaimCode(room.version, m.name.empty() ? "room-" + std::to_string(++unnamed_rooms_) : m.name, room.id);
  codes_[{room.version, room.label}] = room.id;
  room.options = m.options;
  if (room.options.maxPlayers <= 0 || room.options.maxPlayers > limits_.maxRoomPlayers)
    room.options.maxPlayers = limits_.maxRoomPlayers;
  room.tickSlot = SlotForRoom(room.options.maxPlayers);
  // Unlisted (the shared directory is out of reach), the room still serves this server's players.
  directory_.Register(ListingOf(room));
  auto [it, inserted] = rooms_.emplace(RoomKey{room.version, room.id}, std::move(room));
  slot_rooms_[it->second.tickSlot].push_back(&it->second);
  Join(peer, it->second);
}

std::string RoomServer::ClaimCode(const std::string& version, const std::string& wanted, const std::string& id) {
  auto free = [&](const std::string& code) {
    return !codes_.count({version, code}) && directory_.ClaimCode(version, code, id);
  };
  if (free(wanted)) return wanted;
  // Taken: another four digits, as the game draws its names.
  std::uniform_int_distribution<int> draw(1000, 9999);
  for (int attempt = 0; attempt < 32; ++attempt)
    if (std::string code = std::to_string(draw(random_)); free(code)) return code;
  // A lobby that crowded tells rooms apart by their ids.
  std::string code = wanted.substr(0, NetLimits::kMaxRoomNameLength - 9) + "-" + id.substr(0, 8);
  directory_.ClaimCode(version, code, id);
  return code;
}

void RoomServer::On(Peer& peer, const msg::JoinCode& m) {
  using Op = msg::JoinFailed::Op;
  if (peer.stage != Stage::InLobby) return Refuse(peer, m, "not in the lobby");
  DropHold(peer);
  std::string code = m.code.substr(0, m.code.find_last_not_of(' ') + 1);
  auto nowhere = [&] {
    SendTo(peer.id, Failed(Op::JoinCode, JoinError::RoomGone, "No room has the code " + (Printable(code) ? code : "?")));
  };
  if (code.empty()) return nowhere();
  auto local = codes_.find({peer.version, code});
  if (local != codes_.end()) {
    Room& room = rooms_.at({peer.version, local->second});
    bool free = static_cast<int>(room.members.size()) < room.options.maxPlayers && room.options.isOpen;
    if (!free || !(!directory_.reachable() || directory_.TakeSeat(room.version, room.id)))
      return SendTo(peer.id, Failed(Op::JoinCode, JoinError::RoomFull, "The room " + code + " is full"));
    return Join(peer, room);
  }
  bool anywhere = (peer.features & msg::ClientFeatures::kRedirects) && directory_.shared();
  auto there = anywhere ? directory_.FindCode(peer.version, code) : std::nullopt;
  if (!there || there->server == address_) return nowhere();
  if (!MayHold(peer))
    return SendTo(peer.id, Failed(Op::JoinCode, JoinError::RoomFull, "Too many seats are held for this address"));
  auto hold = directory_.ReserveIn(peer.version, there->id);
  if (!hold) return SendTo(peer.id, Failed(Op::JoinCode, JoinError::RoomFull, "The room " + code + " is full"));
  SendOn(peer, hold->room.server, hold->room.id, hold->token);
}

void RoomServer::Join(Peer& peer, Room& room) {
  int actor = room.nextActor++;
  room.members[actor] = peer.id;
  if (peer.snapshots) room.snapshots.AddReceiver(actor, &peer);
  else ++room.plainMembers, ++plain_members_;
  peer.stage = Stage::InRoom;
  peer.room = room.id;
  peer.joined = &room;
  peer.actor = actor;
  msg::RoomJoined joined{room.label, room.options, actor, {}};
  for (const auto& [a, id] : room.members) {
    auto member = peers_.find(id);
    joined.players.push_back(NetPlayer{a, member == peers_.end() ? std::string() : member->second.nickName, false});
  }
  SendTo(peer.id, joined);
  if (peer.features & msg::ClientFeatures::kRoomIds) SendTo(peer.id, msg::RoomIdentity{room.id});
  if (peer.features & msg::ClientFeatures::kRejoinTokens) {
    // Tokens of links lost for good pile up while the room lives; the oldest go first.
    auto bound = static_cast<size_t>(2 * room.options.maxPlayers);
    while (room.rejoinTokens.size() >= bound) {
      auto oldest = std::min_element(room.rejoinTokens.begin(), room.rejoinTokens.end(),
                                     [](const auto& x, const auto& y) { return x.second < y.second; });
      room.rejoinTokens.erase(oldest);
    }
    peer.rejoinToken = NewSeatToken();
    room.rejoinTokens[peer.rejoinToken] = clock();
    SendTo(peer.id, msg::RejoinToken{room.id, peer.rejoinToken});
  }
  SendToRoom(room, msg::PlayerJoined{actor, peer.nickName}, actor);
  for (auto& [viewId, object] : room.objects) {
    SendTo(peer.id, object.made);
    if (!LastStream(object).empty()) SendTo(peer.id, msg::State{object.owner, viewId, object.lastState});
  }
}

void RoomServer::Leave(Peer& peer, bool tellPeer) {
  Room* room = RoomOf(peer);
  if (room) {
    // A player who leaves on purpose does not come back by token; one who lost the link may.
    if (tellPeer) room->rejoinTokens.erase(peer.rejoinToken);
    room->members.erase(peer.actor);
    if (peer.snapshots) room->snapshots.RemoveReceiver(peer.actor);
    else --room->plainMembers, --plain_members_;
    SendToRoom(*room, msg::PlayerLeft{peer.actor}, peer.actor);
    for (auto it = room->objects.begin(); it != room->objects.end();) {
      if (it->second.owner == peer.actor) {
        room->snapshots.Forget(it->first);
        SendToRoom(*room, msg::Destroy{peer.actor, it->first}, peer.actor);
        it = room->objects.erase(it);
      } else {
        ++it;
      }
    }
    directory_.ReleaseSeat(room->version, room->id);
    if (room->members.empty()) {
      codes_.erase({room->version, room->label});
      directory_.Remove(room->version, room->id);
      auto& inSlot = slot_rooms_[room->tickSlot];
      inSlot.erase(std::remove(inSlot.begin(), inSlot.end(), room), inSlot.end());
      rooms_.erase({room->version, room->id});
    }
  }
  if (peer.stage == Stage::InRoom) peer.stage = Stage::InLobby;
  peer.rejoinToken.clear();
  peer.room.clear();
  peer.joined = nullptr;
  peer.actor = 0;
  if (tellPeer) SendTo(peer.id, msg::RoomLeft{});
}

void RoomServer::On(Peer& peer, const msg::LeaveRoom& m) {
  if (peer.stage != Stage::InRoom) return Refuse(peer, m, "not in a room");
  Leave(peer, true);
}

void RoomServer::On(Peer& peer, const msg::SetName& m) {
  if (peer.stage == Stage::Connected) return Refuse(peer, m, "not greeted");
  // Outside a room the actor is 0, so a rename in the lobby must carry 0.
  if (m.actor != peer.actor) return Refuse(peer, m, "names player " + std::to_string(m.actor) + ", not itself");
  if (!Printable(m.nickName)) return Refuse(peer, m, "the name is not printable");
  peer.nickName = m.nickName;
  if (Room* room = RoomOf(peer)) SendToRoom(*room, m, peer.actor);
}

void RoomServer::On(Peer& peer, const msg::Instantiate& m) {
  Room* room = RoomOf(peer);
  if (!room) return Refuse(peer, m, "not in a room");
  if (m.actor != peer.actor) return Refuse(peer, m, "names player " + std::to_string(m.actor) + " as owner, not itself");
  // Player 3 may use 3001 to 3999: 3007 / 1000 gives 3 and leaves 7, while 3000 leaves 0 and is
  // refused.
  if (m.viewId / kViewsPerActor != peer.actor || m.viewId % kViewsPerActor == 0 || m.viewId <= 0)
    return Refuse(peer, m, "view id " + std::to_string(m.viewId) + " is not one of its own");
  if (room->objects.count(m.viewId)) return Refuse(peer, m, "view id " + std::to_string(m.viewId) + " is in use");
  int owned = static_cast<int>(std::count_if(room->objects.begin(), room->objects.end(),
                                             [&](const auto& o) { return o.second.owner == peer.actor; }));
  if (owned >= limits_.maxObjectsPerPlayer) return Refuse(peer, m, "owns too many objects");
  if (m.prefab.empty() || !Printable(m.prefab)) return Refuse(peer, m, "no usable prefab path");
  if (!Finite(m.position) || !Finite(m.rotation)) return Refuse(peer, m, "the pose is not a number");
  // The creation message is kept whole so that Join can replay it.
  room->objects[m.viewId] = Object{peer.actor, m, {}, std::nullopt, 0};
  SendToRoom(*room, m, peer.actor);
}

// Each failed check refuses the message, which may kick the peer, so after a null result the
// caller must not touch `peer`.
RoomServer::Object* RoomServer::OwnObject(Peer& peer, const NetMessage& message, int actor, int viewId, Room** room) {
  *room = RoomOf(peer);
  if (!*room) {
    Refuse(peer, message, "not in a room");
    return nullptr;
  }
  if (actor != peer.actor) {
    Refuse(peer, message, "speaks for player " + std::to_string(actor));
    return nullptr;
  }
  auto it = (*room)->objects.find(viewId);
  if (it == (*room)->objects.end()) {
    Refuse(peer, message, "no view " + std::to_string(viewId));
    return nullptr;
  }
  if (it->second.owner != peer.actor) {
    Refuse(peer, message, "view " + std::to_string(viewId) + " belongs to player " + std::to_string(it->second.owner));
    return nullptr;
  }
  return &it->second;
}

void RoomServer::On(Peer& peer, const msg::Destroy& m) {
  Room* room = nullptr;
  if (!OwnObject(peer, m, m.actor, m.viewId, &room)) return;
  room->objects.erase(m.viewId);
  room->snapshots.Forget(m.viewId);
  SendToRoom(*room, m, peer.actor);
}

// For player 3, a state for view 3007 with no such object is dropped here, while one for 4001
// returns false and is left for OwnObject to refuse.
bool RoomServer::StateOfAMissingOwnView(Peer& peer, int actor, int viewId) {
  Room* room = RoomOf(peer);
  if (!room || actor != peer.actor || viewId / kViewsPerActor != peer.actor || room->objects.count(viewId)) return false;
  // States travel unreliably: one may overtake its object's reliable creation or trail its
  // destruction. That is the network's doing, not the player's, so it is no refusal.
  ++stats_.statesDropped;
  return true;
}

void RoomServer::On(Peer& peer, const msg::State& m) {
  // Has to run before OwnObject, which would count the missing view as a refusal.
  if (StateOfAMissingOwnView(peer, m.actor, m.viewId)) return;
  Room* room = nullptr;
  Object* object = OwnObject(peer, m, m.actor, m.viewId, &room);
  if (!object) return;
  if (!NetStream::WellFormed(m.payload)) return Refuse(peer, m, "the state is not a stream of values");
  object->lastState = m.payload;
  // Only one form may hold the newest state; an old packed car must not outlive this stream.
  object->packed.reset();
  // A car's state reaches the snapshot receivers in the next tick; anything else, or a car
  // the packed form cannot hold, goes to everyone as it came.
  std::optional<PackedCar> packed;
  if (room->snapshots.hasReceivers())
    if (auto car = CarSnapshot::FromStream(m.payload)) packed = PackedCar::Pack(*car);
  if (!packed) return SendToRoom(*room, m, peer.actor, Delivery::Unreliable);
  auto tenths = static_cast<int64_t>(std::floor(clock() * 10000.0));
  // The server numbers these states itself, and the 8-bit sequence wraps from 255 to 0.
  room->snapshots.Put(peer.actor, SnapshotEntry{m.viewId, ++object->sequence, static_cast<uint16_t>(tenths), *packed});
  SendToPlainMembers(*room, m, peer.actor);
}

void RoomServer::On(Peer& peer, const msg::PackedState& m) {
  TakePackedState(peer, PackedStateView{m.ackTick, m.ackMask, m.entry.data(), m.entry.size()});
}

void RoomServer::TakePackedState(Peer& peer, const PackedStateView& m) {
  constexpr const char* kWhat = "PackedState";
  if (!peer.snapshots) return Refuse(peer, kWhat, "snapshots were not agreed");
  SnapshotEntry entry;
  if (!ReadWholeSnapshotEntry(m.entry, m.entrySize, &entry))
    return Refuse(peer, kWhat, "the packed state is not one whole car");
  // The sender's own car, found once (as StateOfAMissingOwnView and OwnObject would).
  Room* room = RoomOf(peer);
  if (!room) return Refuse(peer, kWhat, "not in a room");
  auto found = room->objects.find(entry.viewId);
  if (found == room->objects.end()) {
    if (entry.viewId / kViewsPerActor == peer.actor) {
      ++stats_.statesDropped;  // overtook its creation or trailed its destruction
      return;
    }
    return Refuse(peer, kWhat, "no view " + std::to_string(entry.viewId));
  }
  Object* object = &found->second;
  if (object->owner != peer.actor)
    return Refuse(peer, kWhat, "view " + std::to_string(entry.viewId) + " belongs to player " + std::to_string(object->owner));
  room->snapshots.Acknowledge(peer.actor, m.ackTick, m.ackMask);
  object->packed = entry.car;
  object->lastState.clear();
  room->snapshots.Put(peer.actor, entry);
  if (room->plainMembers > 0) SendToPlainMembers(*room, msg::State{peer.actor, entry.viewId, LastStream(*object)}, peer.actor);
}

void RoomServer::On(Peer& peer, const msg::SnapshotAck& m) {
  Room* room = RoomOf(peer);
  if (!room || !peer.snapshots) return Refuse(peer, m, "not in a room, or snapshots were not agreed");
  room->snapshots.Acknowledge(peer.actor, m.tick, m.mask);
}

}  // namespace pl
