#include <gtest/gtest.h>

#include "platform/engine/Log.h"
#include "platform/net/LoopbackNetwork.h"
#include "platform/net/RoomClient.h"
#include "platform/net/RoomListener.h"
#include "server/InMemoryRoomDirectory.h"
#include "server/RoomServer.h"
#include "support/SceneFixture.h"

namespace pl {
namespace {

// Keeps the callbacks in order, so a move between servers that leaked out as an extra "connected"
// or "disconnected" would show. `cause` holds the reason of the latest disconnect.
struct Events : RoomListener {
  std::vector<std::string> seen;
  std::string cause;
  void OnConnectedToServer() override { seen.push_back("connected"); }
  void OnJoinedLobby() override { seen.push_back("lobby"); }
  void OnJoinRandomFailed(int, const std::string&) override { seen.push_back("random failed"); }
  void OnJoinRoomFailed(int, const std::string&) override { seen.push_back("room failed"); }
  void OnJoinedRoom() override { seen.push_back("joined"); }
  void OnDisconnected(const std::string& why) override {
    seen.push_back("disconnected");
    cause = why;
  }
};

const RoomProperties kLevel1{{"levelIndex", int32_t{1}}};

RoomOptions LevelRoom(int seats) {
  RoomOptions o;
  o.maxPlayers = seats;
  o.customRoomProperties = kLevel1;
  o.customRoomPropertiesForLobby = {"levelIndex"};
  return o;
}

// Two room servers in one process sharing one directory: "a:1" and "b:2". Clients reach them
// by port; any other address is a server that never answers.
class SharedLobbyTest : public testing::SceneFixture {
 protected:
  // Each server has a network of its own and the address that others find in the directory. The
  // number in the address is the port that `Link` understands, so the two must agree.
  SharedLobbyTest() : a(netA.server(), directory, {}, "a:1"), b(netB.server(), directory, {}, "b:2") {
    directory.sharedLobby = true;
    Log::SetStderr(false);
  }
  ~SharedLobbyTest() override { Log::SetStderr(true); }

  std::unique_ptr<ClientTransport> Link(uint16_t port) {
    if (port == 1) return netA.CreateClient();
    if (port == 2) return netB.CreateClient();
    LoopbackNetwork gone;
    return gone.CreateClient();  // its network is closed: it never connects
  }
  // Returns a client already connected and, if its server answers, in the lobby. The listener is
  // added before connecting so that it hears the first callbacks as well.
  std::unique_ptr<RoomClient> Client(uint16_t port, Events* events = nullptr) {
    RoomSettings home;
    home.host = port == 1 ? "a" : "b";
    home.port = port;
    auto c = std::make_unique<RoomClient>(engine, Link(port), home);
    // Used when the client is sent to another server and needs a new link. The host name is
    // ignored, as the port alone tells the networks apart.
    c->transportFactory = [this](const std::string&, uint16_t p) { return Link(p); };
    if (events) c->AddListener(events);
    c->ConnectUsingSettings("v1");
    Pump();
    return c;
  }
  void Pump(int rounds = 6) {
    for (int i = 0; i < rounds; ++i) {
      Step();
      a.Poll();
      b.Poll();
    }
  }
  // A room of `seats` on the server of `port`, with its creator in it.
  std::unique_ptr<RoomClient> Host(uint16_t port, int seats = 10) {
    auto c = Client(port);
    c->CreateRoom("1500", LevelRoom(seats));
    Pump();
    EXPECT_TRUE(c->inRoom());
    return c;
  }

  LogCapture log;
  // The networks and the directory come before the servers built from them, and outlive them on
  // destruction.
  LoopbackNetwork netA, netB;
  InMemoryRoomDirectory directory{5};
  RoomServer a, b;
};

TEST_F(SharedLobbyTest, AJoinOnOneServerTakesTheSeatOfARoomOnAnother) {
  auto host = Host(2);
  Events events;
  auto guest = Client(1, &events);
  guest->JoinRandomRoom(kLevel1, 10);
  Pump();
  ASSERT_TRUE(guest->inRoom());
  // The extra client is there only to ask the second network for its address; it never connects.
  EXPECT_EQ(guest->serverAddress(), netB.CreateClient()->address());
  EXPECT_EQ(guest->roomName(), "1500");
  EXPECT_EQ(guest->roomId(), host->roomId());
  EXPECT_EQ(host->playerCount(), 2);
  EXPECT_EQ(events.seen, (std::vector<std::string>{"connected", "lobby", "joined"})) << "the hop is part of the join";
  // The host was on the other server from the start and the guest has moved there, so no link to
  // the first one is left behind.
  EXPECT_EQ(a.peerCount(), 0u);
}

TEST_F(SharedLobbyTest, NoRoomEverTakesMoreThanItsSeatsFromEitherServer) {
  auto host = Host(2, 3);
  std::vector<std::unique_ptr<RoomClient>> guests;
  for (int i = 0; i < 4; ++i) {
    // Guests alternate between the servers: 1, 2, 1, 2. The host has one of the three seats, so
    // two of the four get in, and the count on the room's server is 1 + 2 = 3.
    guests.push_back(Client(i % 2 == 0 ? 1 : 2));
    guests.back()->JoinRandomRoom(kLevel1, 3);
  }
  Pump(10);
  int inRoom = 0;
  for (auto& g : guests) inRoom += g->inRoom();
  EXPECT_EQ(inRoom, 2);
  EXPECT_EQ(b.PlayersIn("v1", "1500"), 3);
}

TEST_F(SharedLobbyTest, AClientThatDeclaresNoRedirectsOnlyMeetsRoomsOfItsOwnServer) {
  auto host = Host(2);
  auto old = netA.CreateClient();
  old->Connect();
  // No ClientFeatures follows this Hello. The server therefore answers with JoinFailed, although
  // the other server has a room with free seats, and does not send a redirect this client could
  // not follow.
  old->Send(EncodeMessage(msg::Hello{kRoomProtocolVersion, "v1", "Old"}), Delivery::Reliable);
  old->Send(EncodeMessage(msg::JoinLobby{}), Delivery::Reliable);
  old->Send(EncodeMessage(msg::JoinRandom{kLevel1, 10}), Delivery::Reliable);
  Pump();
  std::vector<std::string> kinds;
  TransportEvent e;
  while (old->Poll(e))
    if (e.kind == TransportEvent::Kind::Received) kinds.push_back(MessageName(*DecodeMessage(e.data)));
  EXPECT_EQ(kinds, (std::vector<std::string>{"Welcome", "LobbyJoined", "JoinFailed"}));
}

TEST_F(SharedLobbyTest, WhenTheRoomsServerDoesNotAnswerTheGameIsBackHomeToCreate) {
  // Put into the directory directly, so a seat can be reserved in it although no server stands
  // behind its address.
  directory.Register(RoomListing{"v1", "far", "1999", kLevel1, 1, 10, true, true, "far:9"});
  Events events;
  auto guest = Client(1, &events);
  guest->JoinRandomRoom(kLevel1, 10);
  Pump();
  EXPECT_TRUE(guest->insideLobby());
  EXPECT_EQ(guest->serverAddress(), netA.CreateClient()->address());
  // The listener hears one failed join and nothing of the vain trip, so the game can go on to
  // create a room as it would after any other failure.
  EXPECT_EQ(events.seen, (std::vector<std::string>{"connected", "lobby", "random failed"}));
}

TEST_F(SharedLobbyTest, ASpentOrForgedTokenTakesNoSeat) {
  auto host = Host(2);
  auto hold = directory.ReserveRandom("v1", kLevel1, 10, "");
  ASSERT_TRUE(hold);
  // Redeemed here without anyone entering, which uses the token up before a client presents it
  // below.
  ASSERT_TRUE(directory.Redeem(hold->token, "v1", host->roomId()));
  struct Case {
    const char* what;
    std::string token;
  };
  for (const Case& c : {Case{"spent", hold->token}, Case{"forged", "0123456789abcdef0123456789abcdef"}}) {
    auto link = netB.CreateClient();
    link->Connect();
    link->Send(EncodeMessage(msg::Hello{kRoomProtocolVersion, "v1", "X"}), Delivery::Reliable);
    link->Send(EncodeMessage(msg::JoinLobby{}), Delivery::Reliable);
    // Goes straight to the room's own server with the right id, so the token is the only thing
    // that can be wrong.
    link->Send(EncodeMessage(msg::JoinRoom{host->roomId(), c.token}), Delivery::Reliable);
    Pump();
    std::string last;
    TransportEvent e;
    while (link->Poll(e))
      if (e.kind == TransportEvent::Kind::Received) last = MessageName(*DecodeMessage(e.data));
    // Only the last message matters; the ones before it answer the greeting and the lobby request.
    EXPECT_EQ(last, "JoinFailed") << c.what;
  }
  EXPECT_EQ(b.PlayersIn("v1", "1500"), 1);
}

TEST_F(SharedLobbyTest, APlayerWhoLostTheLinkComesBackToTheSameRoomById) {
  auto host = Host(1);
  auto other = Host(1);  // the same label, another room
  ASSERT_NE(host->roomId(), other->roomId());
  auto guest = Client(1);
  guest->JoinRandomRoom(kLevel1, 10);
  Pump();
  ASSERT_TRUE(guest->inRoom());
  std::string id = guest->roomId();
  guest->SetTransport(netA.CreateClient());  // the link drops
  Pump();
  EXPECT_EQ(guest->roomId(), id) << "kept across the lost link";
  guest->ConnectUsingSettings("v1");
  Pump();
  ASSERT_TRUE(guest->JoinRoom(id));
  Pump();
  ASSERT_TRUE(guest->inRoom());
  EXPECT_EQ(guest->roomId(), id);
  EXPECT_EQ(a.PlayersIn("v1", id), 2);

  // The id alone, which every member and every join-random caller gets, seats nobody: not
  // on the room's server, nor sent on from another.
  for (uint16_t port : {1, 2}) {
    Events refused;
    auto stranger = Client(port, &refused);
    ASSERT_TRUE(stranger->JoinRoom(id));
    Pump();
    EXPECT_FALSE(stranger->inRoom()) << "through server " << port;
    EXPECT_EQ(refused.seen.back(), "room failed");
  }

  // A player whose home server is another one comes back to the room through it, is sent on
  // to the room's own server and shows its token there.
  auto far = Client(2);
  far->JoinRandomRoom(kLevel1, 10);
  Pump();
  ASSERT_TRUE(far->inRoom());
  ASSERT_EQ(far->roomId(), id);
  far->SetTransport(netB.CreateClient());  // the link drops; the next connect is home, to b
  Pump();
  far->ConnectUsingSettings("v1");
  Pump();
  ASSERT_TRUE(far->JoinRoom(id));
  Pump();
  ASSERT_TRUE(far->inRoom());
  EXPECT_EQ(far->serverAddress(), netA.CreateClient()->address());
  EXPECT_EQ(a.PlayersIn("v1", id), 3);

  Events events;
  auto late = Client(1, &events);
  late->JoinRoom("no-such-room");
  Pump();
  EXPECT_TRUE(late->insideLobby());
  EXPECT_EQ(events.seen.back(), "room failed");
}

TEST_F(SharedLobbyTest, APlayerSentToAServerThatDiesComesBackThroughItsOwnServer) {
  auto host = Host(2);
  Events events;
  auto guest = Client(1, &events);
  guest->JoinRandomRoom(kLevel1, 10);
  Pump();
  ASSERT_TRUE(guest->inRoom());
  ASSERT_EQ(guest->serverAddress(), netB.CreateClient()->address());

  netB.SetServerAnswers(false);  // b dies; its room stays listed until its lease runs out
  Pump();
  ASSERT_FALSE(guest->isConnected());
  guest->ConnectUsingSettings("v1");
  Pump();
  EXPECT_EQ(guest->serverAddress(), netA.CreateClient()->address()) << "the own server, not the dead one";
  ASSERT_TRUE(guest->insideLobby());
  // Sent on to the dead server again, it does not answer: the game hears the room is gone and
  // is back home, free to meet elsewhere.
  events.seen.clear();
  ASSERT_TRUE(guest->JoinRoom(guest->roomId()));
  Pump();
  EXPECT_TRUE(guest->insideLobby());
  EXPECT_EQ(guest->serverAddress(), netA.CreateClient()->address());
  EXPECT_EQ(events.seen, (std::vector<std::string>{"room failed"}));
}

TEST_F(SharedLobbyTest, AFriendsCodeJoinsTheRoomOnWhicheverServerHoldsIt) {
  auto near = Host(1);
  auto far = Host(2);  // drew the same name: the lobby gives it another code
  ASSERT_NE(far->roomName(), near->roomName());
  Events events;
  auto friendOf = Client(1, &events);
  ASSERT_TRUE(friendOf->JoinRoomByCode(far->roomName()));
  Pump();
  ASSERT_TRUE(friendOf->inRoom());
  EXPECT_EQ(friendOf->roomId(), far->roomId());
  EXPECT_EQ(friendOf->serverAddress(), netB.CreateClient()->address());
  EXPECT_EQ(far->playerCount(), 2);

  Events lost;
  auto stranger = Client(2, &lost);
  ASSERT_TRUE(stranger->JoinRoomByCode("0000"));
  Pump();
  EXPECT_TRUE(stranger->insideLobby());
  EXPECT_EQ(lost.seen.back(), "room failed");
}

TEST_F(SharedLobbyTest, AServerThatShutsDownTellsItsPlayersWhy) {
  Events events;
  auto host = Host(1);
  // Added only once the host is in the room, so what it records comes from the shutdown.
  host->AddListener(&events);
  a.Shutdown("The host has left the game");
  Pump();
  EXPECT_FALSE(host->isConnected());
  EXPECT_EQ(events.cause, "The host has left the game");
  // The room's listing goes with its server; otherwise the other server could still send players
  // to it.
  EXPECT_EQ(directory.size(), 0u);
}

}  // namespace
}  // namespace pl
