#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <utility>

#include "platform/net/NetMessage.h"
#include "platform/net/Transport.h"
#include "server/RoomDirectory.h"
#include "server/RoomSnapshots.h"
#include "server/ServerLimits.h"

namespace pl {

// Hosts rooms for the clients of one transport. It is the authority on who is who: a message
// that names a sender must name the peer it came from, only an object's owner may send its
// state or destroy it, and every request is checked against the limits. Nothing a client
// sends can stop it: bad packets are refused, logged and counted.
class RoomServer {
 public:
  struct Stats {
    uint64_t received = 0;
    uint64_t malformed = 0;  // packets that did not decode
    uint64_t refused = 0;  // well-formed messages that broke a rule
    uint64_t rateLimited = 0;  // dropped for coming too fast
    uint64_t disconnected = 0;  // clients sent away for misbehaving
    uint64_t linksRefused = 0;  // turned away on connecting: server full, too many from one address
    uint64_t linksDropped = 0;  // connected but sent no greeting in time
    uint64_t statesDropped = 0;  // states for an own object not made yet, or gone already
    uint64_t connectsRefused = 0;  // connect requests turned away: their address held too many half-open links
  };

  // `address` is how other servers and the directory name this one ("127.0.0.1:47800").
  RoomServer(ServerTransport& transport, RoomDirectory& directory, ServerLimits limits = {},
             std::string address = "local");

  // Handles every waiting event, waiting up to timeoutMs for the first one.
  void Poll(int timeoutMs = 0);

  // Seconds until the next tick slot that holds a room begins (a second when none does; the
  // next slot of all while an older game, which takes each state at once, is in a room): a
  // server loop that sleeps between polls wakes then.
  double SecondsToNextTick() const;
  const Stats& stats() const { return stats_; }
  size_t peerCount() const { return peers_.size(); }
  size_t roomCount() const { return rooms_.size(); }
  // Players in the rooms of that version and label (or id); 0 when there is none.
  int PlayersIn(const std::string& version, const std::string& labelOrId) const;
  // Ends every room: clients that understand it are told `message`, then every link closes
  // and the rooms leave the directory.
  void Shutdown(const std::string& message);
  // Seconds on the clock the rate limits use; steady time unless a test sets it.
  std::function<double()> clock;

 private:
  enum class Stage { Connected, Greeted, InLobby, InRoom };
  struct Room;
  struct Peer {
    PeerId id = 0;
    Stage stage = Stage::Connected;
    std::string address;
    double connectedAt = 0;
    std::string version;
    std::string nickName;
    uint32_t features = 0;  // msg::ClientFeatures bits the client declared
    std::string room;  // id of the joined room
    Room* joined = nullptr;  // that room
    int actor = 0;  // number in the joined room; 0 outside one
    double tokens = 0;
    double lastRefill = 0;
    int malformed = 0;
    int refusals = 0;
    double lastRequestAt = 0;  // when the last message that decoded came
    double stateWindowStart = 0;  // the car states received in the second from then
    int stateWindowCount = 0;
    std::string heldToken;  // the seat last held for it on another server, when it was sent there
    std::string rejoinToken;  // of the room it is in, when it takes them
    uint64_t datagramKey = 0;  // its snapshots go as keyed datagrams outside the link; 0: on it
    // Takes car states per tick (declared kSnapshots, and agreed); else one State per state.
    bool snapshots = false;
  };
  struct Object {
    int owner = 0;
    msg::Instantiate made;
    std::vector<uint8_t> lastState;  // empty while `packed` holds the newest state
    std::optional<PackedCar> packed;
    uint8_t sequence = 0;  // counts the states of an owner that sends the plain stream
  };
  struct Room {
    std::string version, id, label;
    RoomOptions options;
    int nextActor = 1;
    std::map<int, PeerId> members;  // actor -> peer
    std::map<int, Object> objects;  // view id -> object
    RoomSnapshots snapshots;  // receivers: the members that take snapshots
    int plainMembers = 0;  // members that take one State per state
    int tickSlot = 0;  // which part of the tick period this room's snapshots go out in
    // Tokens that bring a player back after a lost link, each good once: token -> when given.
    std::map<std::string, double> rejoinTokens;
  };
  using RoomKey = std::pair<std::string, std::string>;  // version, id

  void Connected(PeerId id, const std::string& address);
  // Gives back the seat a link holds on another server (it asks for something else now).
  void DropHold(Peer& peer);
  // Sends the peer to a seat held for it on another server, remembering the hold.
  void SendOn(Peer& peer, const std::string& server, const std::string& roomId, const std::string& token);
  // False when the peer's address holds as many seats on other servers as it may.
  bool MayHold(const Peer& peer);
  // The local open room of the peer's version with a free seat that matches, for when the
  // directory is out of reach; null when none does.
  Room* LocalMatch(const Peer& peer, const RoomProperties& expected, int maxPlayers);
  void DropSilentLinks();
  // Logs a line about a refused or dropped link, at most loggedLinksPerMinute a minute.
  void LogLink(const std::string& line);
  // `attached` is the peer's books as the transport handed them back, null when it keeps none.
  void Received(PeerId id, Peer* attached, const std::vector<uint8_t>& data);
  void Disconnected(PeerId id);
  // Takes a peer out of its room and out of the server's books.
  void Forget(PeerId id);
  bool TakeToken(Peer& peer, double now);
  void Refuse(Peer& peer, const NetMessage& message, const std::string& why);
  void Refuse(Peer& peer, const char* what, const std::string& why);
  void Kick(Peer& peer, const std::string& why);
  void SendTo(PeerId id, const NetMessage& message, Delivery delivery = Delivery::Reliable);
  void SendToRoom(const Room& room, const NetMessage& message, int exceptActor, Delivery delivery = Delivery::Reliable);
  // The members that take one State per state, `exceptActor` left out.
  void SendToPlainMembers(const Room& room, const NetMessage& message, int exceptActor);
  // The tick slot a new room with this many seats goes in.
  int SlotForRoom(int seats) const;
  // Sends each snapshot room its tick when one is due; the seconds until the next are returned.
  double RunTicks();
  // The newest state of an object as the plain stream, for late joiners.
  const std::vector<uint8_t>& LastStream(Object& object);
  Room* RoomOf(const Peer& peer);
  // The object an owner-only message (state, destroy) names in the sender's room, with that
  // room; null, and the message refused, unless the sender speaks for itself and owns it.
  // True, and counted, when a player's state names one of its own view ids that has no object
  // (yet, or any more): dropped quietly.
  bool StateOfAMissingOwnView(Peer& peer, int actor, int viewId);
  Object* OwnObject(Peer& peer, const NetMessage& message, int actor, int viewId, Room** room);

  void On(Peer& peer, const NetMessage& message);
  void On(Peer& peer, const msg::Hello& m);
  void On(Peer& peer, const msg::JoinLobby& m);
  void On(Peer& peer, const msg::JoinRandom& m);
  void On(Peer& peer, const msg::CreateRoom& m);
  void On(Peer& peer, const msg::LeaveRoom& m);
  void On(Peer& peer, const msg::SetName& m);
  void On(Peer& peer, const msg::Instantiate& m);
  void On(Peer& peer, const msg::Destroy& m);
  void On(Peer& peer, const msg::State& m);
  void On(Peer& peer, const msg::PackedState& m);
  void TakePackedState(Peer& peer, const PackedStateView& m);
  void On(Peer& peer, const msg::SnapshotAck& m);
  void On(Peer& peer, const msg::ClientFeatures& m);
  void On(Peer& peer, const msg::JoinRoom& m);
  void On(Peer& peer, const msg::JoinCode& m);
  void On(Peer& peer, const msg::DatagramKey& m);
  // `wanted` when no room of the lobby holds it as its code, else another code that none holds.
  std::string ClaimCode(const std::string& version, const std::string& wanted, const std::string& id);
  RoomListing ListingOf(const Room& room) const;
  std::vector<RoomListing> OwnListings() const;
  template <typename M>
  void On(Peer& peer, const M& m);

  void Join(Peer& peer, Room& room);
  void Leave(Peer& peer, bool tellPeer);

  ServerTransport& transport_;
  RoomDirectory& directory_;
  ServerLimits limits_;
  std::string address_;
  std::map<PeerId, Peer> peers_;
  std::map<RoomKey, Room> rooms_;
  std::map<int, std::vector<Room*>> slot_rooms_;  // by tick slot
  int plain_members_ = 0;  // members of every room that take one State per state
  std::vector<uint8_t> datagram_;  // the one being written
  std::map<RoomKey, std::string> codes_;  // version, code -> id of a room of this server
  std::mt19937 random_{std::random_device{}()};
  uint64_t unnamed_rooms_ = 0;
  int64_t last_slot_ = -1;
  std::map<std::string, size_t> linksByAddress_;
  std::map<std::string, std::vector<double>> holdsByAddress_;  // address -> when each of its holds runs out
  double nextSilenceCheck_ = 0;
  double linkLogWindowStart_ = -1e300;
  int linkLogLines_ = 0;
  uint64_t linkLogsHeld_ = 0;
  Stats stats_;
};

}  // namespace pl
