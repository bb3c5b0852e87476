#include "server/RoomServer.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/engine/Log.h"
#include "platform/net/LoopbackNetwork.h"
#include "platform/net/NetStream.h"
#include "platform/net/SnapshotReceiver.h"
#include "server/InMemoryRoomDirectory.h"

namespace pl {
namespace {

// A client that speaks raw messages, so the tests can send what a game client never would.
class RawPeer {
 public:
  explicit RawPeer(LoopbackNetwork& net, std::string from = {}) : link_(net.CreateClient(std::move(from))) {
    link_->Connect();
  }
  void Send(const NetMessage& m) { link_->Send(EncodeMessage(m), Delivery::Reliable); }
  void SendBytes(const std::vector<uint8_t>& b) { link_->Send(b, Delivery::Reliable); }
  void Drop() { link_->Disconnect(); }
  // Everything that arrived since the last call.
  std::vector<NetMessage> Take() {
    std::vector<NetMessage> out;
    TransportEvent e;
    while (link_->Poll(e)) {
      if (e.kind == TransportEvent::Kind::Disconnected) disconnected = true;
      if (e.kind != TransportEvent::Kind::Received) continue;
      if (auto m = DecodeMessage(e.data)) out.push_back(*m);
    }
    return out;
  }
  template <typename M>
  std::vector<M> TakeOf() {
    std::vector<M> out;
    for (auto& m : Take())
      if (auto* x = std::get_if<M>(&m)) out.push_back(*x);
    return out;
  }
  bool disconnected = false;

 private:
  std::unique_ptr<ClientTransport> link_;
};

// A room that random joins can find: its level is listed for the lobby. The size matters too,
// since a request may ask for rooms of exactly that many seats.
RoomOptions LevelRoom(int maxPlayers = 10) {
  RoomOptions o;
  o.maxPlayers = maxPlayers;
  o.customRoomProperties = {{"levelIndex", int32_t{1}}};
  o.customRoomPropertiesForLobby = {"levelIndex"};
  return o;
}

const RoomProperties kLevel1{{"levelIndex", int32_t{1}}};

class RoomServerTest : public ::testing::Test {
 protected:
  RoomServerTest() : directory(7), server(net.server(), directory, Limits()) {
    // The setting is shared by the whole process, so the destructor turns it back on for the tests
    // that follow.
    Log::SetStderr(false);
    // Reads the member at each call, so the server's time stands still until a test changes `now`.
    server.clock = [this] { return now; };
  }
  ~RoomServerTest() override { Log::SetStderr(true); }
  // Static because the constructor calls it in its initializer list, before the object is
  // complete.
  static ServerLimits Limits() {
    ServerLimits l;
    l.messagesPerSecond = 50;
    return l;
  }

  // Returns a peer that is in the lobby with an empty queue, so whatever it takes next was caused
  // by the test. Greeting costs two messages of the rate limit, or three with features. With
  // features at 0 the message is not sent at all, as with an older game.
  std::unique_ptr<RawPeer> Greeted(const std::string& name, const std::string& version = "v1", uint32_t features = 0) {
    auto p = std::make_unique<RawPeer>(net);
    p->Send(msg::Hello{kRoomProtocolVersion, version, name});
    if (features) p->Send(msg::ClientFeatures{features});
    p->Send(msg::JoinLobby{});
    // One poll is enough for all the messages, which the server handles in the order they were
    // sent.
    server.Poll();
    p->Take();
    return p;
  }
  // Creates room `name` (or joins at random when empty) and returns the joined message.
  msg::RoomJoined Enter(RawPeer& p, const std::string& name = {}) {
    if (name.empty()) p.Send(msg::JoinRandom{kLevel1, 10});
    else p.Send(msg::CreateRoom{name, LevelRoom()});
    server.Poll();
    auto joined = p.TakeOf<msg::RoomJoined>();
    // An EXPECT, as ASSERT cannot be used in a function that returns a value. The line below then
    // hands back an empty message instead of reading past the end of an empty vector.
    EXPECT_EQ(joined.size(), 1u);
    return joined.empty() ? msg::RoomJoined{} : joined[0];
  }

  double now = 100.0;
  LogCapture log;
  LoopbackNetwork net;
  InMemoryRoomDirectory directory;
  RoomServer server;
};

TEST_F(RoomServerTest, TheFirstPlayerCreatesTheSecondJoinsAtRandom) {
  auto a = Greeted("Ana");
  // The lobby is still empty of rooms, so this must fail. The failure keeps Ana in the lobby, and
  // she can create a room right after.
  a->Send(msg::JoinRandom{kLevel1, 10});
  server.Poll();
  auto failed = a->TakeOf<msg::JoinFailed>();
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].code, static_cast<int32_t>(JoinError::NoMatchFound));

  // Actor numbers start at 1 in a room and go up with each entry, so Bo becomes 2.
  EXPECT_EQ(Enter(*a, "1500").actor, 1);
  auto b = Greeted("Bo");
  auto joined = Enter(*b);
  EXPECT_EQ(joined.name, "1500");
  EXPECT_EQ(joined.actor, 2);
  // The newcomer gets the full list, himself included, with the join itself. Those already inside
  // hear of him through a separate PlayerJoined.
  ASSERT_EQ(joined.players.size(), 2u);
  EXPECT_EQ(joined.players[0].nickName, "Ana");
  auto news = a->TakeOf<msg::PlayerJoined>();
  ASSERT_EQ(news.size(), 1u);
  EXPECT_EQ(news[0].nickName, "Bo");
  EXPECT_EQ(server.PlayersIn("v1", "1500"), 2);
}

TEST_F(RoomServerTest, RandomJoinsMatchVersionPropertiesSizeAndFreeSeats) {
  auto owner = Greeted("Ana");
  // Two seats, one of them the owner's, so exactly one of the cases below can get in.
  RoomOptions two = LevelRoom(2);
  owner->Send(msg::CreateRoom{"small", two});
  server.Poll();
  struct Case {
    const char* what;
    std::string version;
    RoomProperties expected;
    int maxPlayers;
    bool joins;
  };
  // The order counts. "any size", with 0 as the size, takes the last free seat, and only then can
  // the next case, which asks for the right size 2, fail because the room is full. The text "1"
  // must not match the number 1, as property values are compared with their type.
  std::vector<Case> cases = {
      {"another game version", "v2", kLevel1, 0, false},
      {"another level", "v1", {{"levelIndex", int32_t{2}}}, 0, false},
      {"the level as text", "v1", {{"levelIndex", std::string("1")}}, 0, false},
      {"another room size", "v1", kLevel1, 10, false},
      {"any size", "v1", kLevel1, 0, true},
      {"the room is full now", "v1", kLevel1, 2, false},
  };
  std::vector<std::unique_ptr<RawPeer>> keep;
  for (const auto& c : cases) {
    auto p = Greeted("P", c.version);
    p->Send(msg::JoinRandom{c.expected, c.maxPlayers});
    server.Poll();
    EXPECT_EQ(p->TakeOf<msg::RoomJoined>().size(), c.joins ? 1u : 0u) << c.what;
    // Keeps every peer connected. If the one that joined were destroyed at the end of its round,
    // its seat would be free again for the last case.
    keep.push_back(std::move(p));
  }
}

TEST_F(RoomServerTest, OnlyPropertiesListedForTheLobbyMatch) {
  auto owner = Greeted("Ana");
  RoomOptions hidden = LevelRoom();
  // The room still has its level, but the lobby is not told of it, so a request that would
  // otherwise match finds nothing.
  hidden.customRoomPropertiesForLobby.clear();
  owner->Send(msg::CreateRoom{"hidden", hidden});
  server.Poll();
  auto p = Greeted("Bo");
  p->Send(msg::JoinRandom{kLevel1, 10});
  server.Poll();
  EXPECT_EQ(p->TakeOf<msg::JoinFailed>().size(), 1u);
}

TEST_F(RoomServerTest, EachRoomHasACodeOfItsOwnAndACodeJoinsThatRoom) {
  auto a = Greeted("Ana");
  EXPECT_EQ(Enter(*a, "1500").name, "1500");
  auto b = Greeted("Bo", "v1", msg::ClientFeatures::kRoomIds);
  std::string second = Enter(*b, "1500").name;
  EXPECT_NE(second, "1500") << "the drawn name is taken: the room gets another code";
  EXPECT_EQ(second.size(), 4u);
  EXPECT_EQ(server.roomCount(), 2u);

  // A friend types the second room's code and lands there, not in the first.
  auto c = Greeted("Cy");
  c->Send(msg::JoinCode{second});
  server.Poll();
  auto joined = c->TakeOf<msg::RoomJoined>();
  ASSERT_EQ(joined.size(), 1u);
  EXPECT_EQ(joined[0].name, second);
  EXPECT_EQ(server.PlayersIn("v1", second), 2);

  auto d = Greeted("Di");
  d->Send(msg::JoinCode{"0000"});
  server.Poll();
  auto failed = d->TakeOf<msg::JoinFailed>();
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].op, msg::JoinFailed::Op::JoinCode);
  EXPECT_EQ(failed[0].message, "No room has the code 0000");

  // Once the room is gone its code is free for the next.
  b->Send(msg::LeaveRoom{});
  c->Send(msg::LeaveRoom{});
  server.Poll();
  EXPECT_EQ(Enter(*d, second).name, second);
}

class RoomServerObjectsTest : public RoomServerTest {
 protected:
  // Ana is actor 1 and owns view 1001, Bo is actor 2 and owns nothing. Both queues are emptied at
  // the end, so the tests see only what they cause.
  void SetUp() override {
    a = Greeted("Ana");
    Enter(*a, "1500");
    b = Greeted("Bo");
    Enter(*b);
    a->Send(msg::Instantiate{1, 1001, "NetworkedVehicles/Car", Vec3(1, 0, 0), Quat(1, 0, 0, 0), 0});
    server.Poll();
    a->Take();
    ASSERT_EQ(b->TakeOf<msg::Instantiate>().size(), 1u);
  }
  // One typed float. The server passes on any well-formed stream of values, so it need not be a
  // complete car.
  static std::vector<uint8_t> Payload(float gas) {
    NetStream s;
    s.SendNext(gas);
    return s.bytes();
  }
  std::unique_ptr<RawPeer> a, b;
};

TEST_F(RoomServerObjectsTest, TheOwnersStateReachesTheOthersOnly) {
  a->Send(msg::State{1, 1001, Payload(0.5f)});
  server.Poll();
  auto states = b->TakeOf<msg::State>();
  ASSERT_EQ(states.size(), 1u);
  // The payload arrives byte for byte as sent, and the sender gets no echo of it.
  EXPECT_EQ(states[0].payload, Payload(0.5f));
  EXPECT_TRUE(a->TakeOf<msg::State>().empty());
}

TEST_F(RoomServerObjectsTest, NobodyButTheOwnerSpeaksForAnObject) {
  struct Case {
    const char* what;
    NetMessage sent;
  };
  // All of these are sent by Bo, actor 2. A view id belongs to the player in its thousands, so
  // 1002 is Ana's even though no such object exists, and Bo may not create it in his own name
  // either.
  std::vector<Case> cases = {
      {"state of another's object", msg::State{2, 1001, Payload(1)}},
      {"state in the owner's name", msg::State{1, 1001, Payload(1)}},
      {"destroying another's object", msg::Destroy{2, 1001}},
      {"destroying in the owner's name", msg::Destroy{1, 1001}},
      {"an object in another's name", msg::Instantiate{1, 1002, "P", Vec3(0), Quat(1, 0, 0, 0), 0}},
      {"an object with another's view id", msg::Instantiate{2, 1002, "P", Vec3(0), Quat(1, 0, 0, 0), 0}},
      {"renaming another player", msg::SetName{1, "Mallory"}},
  };
  for (const auto& c : cases) {
    // The counter runs on for the server's whole life, so each case compares with the value just
    // before it. A refused message must add exactly one and must reach nobody.
    uint64_t refused = server.stats().refused;
    b->Send(c.sent);
    server.Poll();
    EXPECT_EQ(server.stats().refused, refused + 1) << c.what;
    EXPECT_TRUE(a->Take().empty()) << c.what;
  }
  uint64_t refused = server.stats().refused;
  a->Send(msg::State{1, 1001, {0xee}});  // the owner, but not a stream of values
  server.Poll();
  EXPECT_EQ(server.stats().refused, refused + 1);
  EXPECT_TRUE(b->Take().empty());
  // The object is still there and still the owner's.
  a->Send(msg::State{1, 1001, Payload(0.25f)});
  server.Poll();
  EXPECT_EQ(b->TakeOf<msg::State>().size(), 1u);
}

TEST_F(RoomServerObjectsTest, StatesThatOvertakeTheirObjectOrTrailItAreDroppedWithoutCountingAgainstThePlayer) {
  // A car's first states racing its creation on a slow link, and its last ones trailing its
  // destruction: the network's doing, so none of them counts toward sending the player away.
  for (int i = 0; i < 20; ++i) a->Send(msg::State{1, 1002, Payload(1)});
  server.Poll();
  a->Send(msg::Destroy{1, 1001});
  server.Poll();
  ASSERT_EQ(b->TakeOf<msg::Destroy>().size(), 1u);
  for (int i = 0; i < 20; ++i) a->Send(msg::State{1, 1001, Payload(1)});
  server.Poll();
  EXPECT_EQ(server.stats().refused, 0u);
  EXPECT_EQ(server.stats().statesDropped, 40u);
  EXPECT_TRUE(b->TakeOf<msg::State>().empty());
  // A view id of another player's is still refused, object or not.
  b->Send(msg::State{2, 1005, Payload(1)});
  server.Poll();
  EXPECT_EQ(server.stats().refused, 1u);
}

TEST_F(RoomServerObjectsTest, ALateJoinerGetsTheObjectsAndTheirLastState) {
  a->Send(msg::State{1, 1001, Payload(0.75f)});
  server.Poll();
  auto c = Greeted("Cy");
  // Sent by hand, since `Enter` would throw away the messages that come after RoomJoined, and
  // those are what is checked here.
  c->Send(msg::JoinRandom{kLevel1, 10});
  server.Poll();
  auto got = c->Take();
  // The order is part of the promise: first the room, then the object, then its state. A state
  // arriving before its object would have nothing to apply to.
  ASSERT_EQ(got.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<msg::RoomJoined>(got[0]));
  EXPECT_EQ(std::get<msg::Instantiate>(got[1]).viewId, 1001);
  EXPECT_EQ(std::get<msg::State>(got[2]).payload, Payload(0.75f));
}

TEST_F(RoomServerObjectsTest, ALeavingPlayerIsAnnouncedThenTheirObjectsGo) {
  b->Send(msg::Instantiate{2, 2001, "P", Vec3(0), Quat(1, 0, 0, 0), 0});
  server.Poll();
  a->Take();
  b->Drop();
  server.Poll();
  auto got = a->Take();
  ASSERT_EQ(got.size(), 2u);
  // The player is announced before the objects go, so a game can still find the leaver's car when
  // it is told.
  EXPECT_EQ(std::get<msg::PlayerLeft>(got[0]).actor, 2);
  EXPECT_EQ(std::get<msg::Destroy>(got[1]).viewId, 2001);
  EXPECT_EQ(server.PlayersIn("v1", "1500"), 1);

  // The freed seat is offered again; the last one out closes the room.
  auto c = Greeted("Cy");
  // The seat is reused but the number is not: Bo was 2, so Cy becomes 3. An old message about
  // actor 2 can then not be mistaken for one about the newcomer.
  EXPECT_EQ(Enter(*c).actor, 3);
  // One leaves by message and the other by losing the link. Both have to give up their seats, or
  // the room and its directory listing would stay.
  a->Send(msg::LeaveRoom{});
  c->Drop();
  server.Poll();
  EXPECT_EQ(a->TakeOf<msg::RoomLeft>().size(), 1u);
  EXPECT_EQ(server.roomCount(), 0u);
  EXPECT_EQ(directory.size(), 0u);
}

TEST_F(RoomServerObjectsTest, APlayerSendingFarAboveACarsRateIsSentAwayWithTheReason) {
  // Ten a second for three seconds, as a game sends: relayed, and the player stays.
  for (int second = 0; second < 3; ++second) {
    for (int i = 0; i < 10; ++i) a->Send(msg::State{1, 1001, Payload(0.5f)});
    server.Poll();
    now += 1.0;
  }
  EXPECT_EQ(b->TakeOf<msg::State>().size(), 30u);
  for (int i = 0; i < 500; ++i) a->Send(msg::State{1, 1001, Payload(0.5f)});
  server.Poll();
  a->Take();
  EXPECT_TRUE(a->disconnected);
  auto got = b->Take();
  EXPECT_LE(std::count_if(got.begin(), got.end(), [](const NetMessage& m) { return std::holds_alternative<msg::State>(m); }), 50);
  EXPECT_TRUE(std::holds_alternative<msg::PlayerLeft>(got.back()) || std::holds_alternative<msg::Destroy>(got.back()));
  bool reason = false;
  for (const LogLine& line : log.Lines()) reason |= line.text.find("states within a second for 1 object ") != std::string::npos;
  EXPECT_TRUE(reason);
}

TEST_F(RoomServerTest, ALinkThatOnlyGreetsIsDroppedFromTheLobbyButNotFromARoom) {
  auto greetedOnly = std::make_unique<RawPeer>(net);
  greetedOnly->Send(msg::Hello{kRoomProtocolVersion, "v1", "Ana"});
  auto inLobby = Greeted("Bo");
  auto playing = Greeted("Cy");
  Enter(*playing, "1500");
  now += 29;
  server.Poll();
  now += 2;
  server.Poll();
  for (auto* p : {greetedOnly.get(), inLobby.get(), playing.get()}) p->Take();
  EXPECT_TRUE(greetedOnly->disconnected);
  EXPECT_TRUE(inLobby->disconnected);
  EXPECT_FALSE(playing->disconnected) << "a player in a room may stand still";
  EXPECT_EQ(server.stats().linksDropped, 2u);
}

// Rooms fill a tick slot's seats before the next slot takes any, so a quiet server wakes for a
// few slots of each tick instead of all of them.
TEST_F(RoomServerTest, RoomsFillATickSlotBeforeTheNextAndAServerSleepsToItsNextBusySlot) {
  now = 100.0 + 1e-6;  // the first slot of a tick; slots are 2 ms at 20 ticks a second
  EXPECT_DOUBLE_EQ(server.SecondsToNextTick(), 1.0) << "no room, nothing to wake for";
  std::vector<std::unique_ptr<RawPeer>> players;
  auto create = [&](const std::string& name) {
    players.push_back(Greeted("P" + name, "v1", msg::ClientFeatures::kSnapshots));
    Enter(*players.back(), name);
  };
  for (int i = 0; i < 4; ++i) create("150" + std::to_string(i));  // 40 seats: the first slot
  EXPECT_NEAR(server.SecondsToNextTick(), 0.050, 1e-5) << "every room in this slot: the next tick's";
  create("1504");
  EXPECT_NEAR(server.SecondsToNextTick(), 0.002, 1e-5) << "the fifth room goes in the second slot";
  players.back()->Send(msg::LeaveRoom{});
  server.Poll();
  EXPECT_NEAR(server.SecondsToNextTick(), 0.050, 1e-5);
  create("1505");
  EXPECT_NEAR(server.SecondsToNextTick(), 0.002, 1e-5) << "a slot emptied takes the next room";
  now += 0.0025;  // into the second slot, whose rooms have ticked
  EXPECT_NEAR(server.SecondsToNextTick(), 0.0475, 1e-5);
  auto older = Greeted("Old");
  Enter(*older);
  EXPECT_NEAR(server.SecondsToNextTick(), 0.0015, 1e-5) << "an older game takes each state at once";
}

TEST(SeatHoldTest, ALinkHoldsOneSeatOnAnotherServerAndAnAddressAFew) {
  Log::SetStderr(false);
  InMemoryRoomDirectory directory(3);
  directory.sharedLobby = true;
  LoopbackNetwork netA, netB;
  RoomServer a(netA.server(), directory, {}, "a:1"), b(netB.server(), directory, {}, "b:1");
  auto greet = [](LoopbackNetwork& net, RoomServer& server, const std::string& from) {
    auto p = std::make_unique<RawPeer>(net, from);
    p->Send(msg::Hello{kRoomProtocolVersion, "v1", "P"});
    p->Send(msg::ClientFeatures{msg::ClientFeatures::kRedirects});
    p->Send(msg::JoinLobby{});
    server.Poll();
    p->Take();
    return p;
  };
  auto owner = greet(netB, b, "10.0.0.5");
  owner->Send(msg::CreateRoom{"1500", LevelRoom(4)});
  b.Poll();

  // Asking again and again, one link holds one seat: each request gives the last one back.
  auto greedy = greet(netA, a, "10.0.0.66");
  for (int i = 0; i < 3; ++i) {
    greedy->Send(msg::JoinRandom{kLevel1, 4});
    a.Poll();
  }
  EXPECT_EQ(greedy->TakeOf<msg::Redirect>().size(), 3u);
  for (const char* from : {"10.0.0.1", "10.0.0.2"}) {
    auto p = greet(netA, a, from);
    p->Send(msg::JoinRandom{kLevel1, 4});
    a.Poll();
    EXPECT_EQ(p->TakeOf<msg::Redirect>().size(), 1u) << "a real player from " << from << " is sent to the room";
  }

  // Many links of one address hold a few seats at once; the next is offered no other server.
  owner->Send(msg::LeaveRoom{});
  owner->Send(msg::CreateRoom{"1600", LevelRoom(10)});
  b.Poll();
  std::vector<std::unique_ptr<RawPeer>> crowd;
  int redirected = 0, failed = 0;
  for (int i = 0; i < 6; ++i) {
    crowd.push_back(greet(netA, a, "10.0.0.9"));
    crowd.back()->Send(msg::JoinRandom{kLevel1, 10});
    a.Poll();
    for (const NetMessage& m : crowd.back()->Take()) {
      redirected += std::holds_alternative<msg::Redirect>(m);
      failed += std::holds_alternative<msg::JoinFailed>(m);
    }
  }
  EXPECT_EQ(redirected, 4);
  EXPECT_EQ(failed, 2) << "no room on this server: no match";
  Log::SetStderr(true);
}

TEST_F(RoomServerTest, GarbageIsCountedAndItsSenderSentAwayWhileOthersPlayOn) {
  auto good = Greeted("Ana");
  Enter(*good, "1500");
  auto bad = std::make_unique<RawPeer>(net);
  for (int i = 0; i < 20; ++i) bad->SendBytes({static_cast<uint8_t>(0xf0 + (i % 5)), 1, 2, 3});
  server.Poll();
  // Twenty were sent, but the sixteenth ends the connection and the remaining four are no longer
  // counted.
  EXPECT_EQ(server.stats().malformed, 16u);
  EXPECT_EQ(server.stats().disconnected, 1u);
  // Takes in the disconnect event, without which the flag below would still be false.
  bad->Take();
  EXPECT_TRUE(bad->disconnected);
  auto b = Greeted("Bo");
  EXPECT_EQ(Enter(*b).name, "1500");
}

TEST_F(RoomServerTest, ServerOnlyMessagesAndOutOfOrderRequestsAreRefused) {
  auto fresh = std::make_unique<RawPeer>(net);
  fresh->Send(msg::JoinLobby{});  // before Hello
  fresh->Send(msg::RoomJoined{});
  server.Poll();
  // JoinLobby is refused because no Hello came first, RoomJoined because only a server may send
  // it.
  EXPECT_EQ(server.stats().refused, 2u);
  auto p = Greeted("Ana");
  p->Send(msg::Hello{kRoomProtocolVersion, "v1", "Again"});
  p->Send(msg::State{0, 1, {}});
  p->Send(msg::LeaveRoom{});
  server.Poll();
  // Three more on top of the first two: a second Hello, a state sent outside a room, and leaving a
  // room that was never entered. 2 + 3 = 5.
  EXPECT_EQ(server.stats().refused, 5u);
}

TEST_F(RoomServerTest, AnotherProtocolIsSentAway) {
  auto p = std::make_unique<RawPeer>(net);
  // The sum is an int after promotion, and brace initialization would not narrow it to a byte
  // without the cast.
  p->Send(msg::Hello{static_cast<uint8_t>(kRoomProtocolVersion + 1), "v1", "Old"});
  server.Poll();
  p->Take();
  EXPECT_TRUE(p->disconnected);
}

TEST_F(RoomServerTest, AFloodIsDroppedPastTheRateAndServedAgainLater) {
  auto p = Greeted("Ana");
  Enter(*p, "1500");
  uint64_t before = server.stats().rateLimited;
  // Renaming oneself is allowed, so nothing but the rate can stop these messages.
  for (int i = 0; i < 80; ++i) p->Send(msg::SetName{1, "n"});
  server.Poll();
  // 50 a second with a burst of 50; two were spent greeting and one entering.
  EXPECT_EQ(server.stats().rateLimited - before, 33u);
  // A second of credit is enough for the next request to be served. The flood cost Ana messages,
  // but neither her connection nor her seat.
  now += 1.0;
  p->Send(msg::LeaveRoom{});
  server.Poll();
  EXPECT_EQ(p->TakeOf<msg::RoomLeft>().size(), 1u);
}

// Ana and Bo take snapshots, Cy (an older game) one State per state; each owns a car.
class RoomServerSnapshotsTest : public RoomServerTest {
 protected:
  static constexpr uint32_t kSnap = msg::ClientFeatures::kSnapshots;
  // Entering in this order makes the actors 1, 2 and 3, which the loop below relies on when it
  // builds the view ids 1001, 2001 and 3001. A car sent under a wrong actor would be refused.
  void SetUp() override {
    a = Greeted("Ana", "v1", kSnap);
    Enter(*a, "1500");
    b = Greeted("Bo", "v1", kSnap);
    Enter(*b);
    c = Greeted("Cy");
    Enter(*c);
    int actor = 1;
    for (RawPeer* p : {a.get(), b.get(), c.get()}) {
      p->Send(msg::Instantiate{actor, actor * 1000 + 1, "NetworkedVehicles/Car", Vec3(0), Quat(1, 0, 0, 0), 0});
      ++actor;
    }
    server.Poll();
    // Clears the join news and the other cars' Instantiate messages, so every queue starts empty.
    for (RawPeer* p : {a.get(), b.get(), c.get()}) p->Take();
  }
  // Only x varies between calls. Two states of one car thus differ in position alone, which the
  // test of changes needs.
  static CarSnapshot Car(float x) {
    CarSnapshot car;
    car.position = Vec3(x, 0.5f, -3.0f);
    car.velocity = Vec3(12.0f, 0, 0);
    car.gas = 0.6f;
    car.paint = Vec3(0.2f, 0.4f, 0.6f);
    car.wheelSet = 3;
    return car;
  }
  // The sequence number goes up by one with each new state of a car. `ack` is the tick and mask of
  // the sender's latest acknowledgement, which travels along with its own car; left out, both are
  // zero.
  static msg::PackedState Packed(int viewId, float x, uint8_t seq, std::pair<uint16_t, uint32_t> ack = {}) {
    msg::PackedState m{ack.first, ack.second, {}};
    WriteSnapshotEntry(m.entry, SnapshotEntry{viewId, seq, 0, *PackedCar::Pack(Car(x))});
    return m;
  }
  // Runs the server into the next tick; what each snapshot peer got is in `got`.
  void NextTick() {
    // The first poll takes in what was sent during the current tick, and the second, just past the
    // next twentieth of a second, sends the snapshots out. From 100.0 the clock goes to (2000 + 1)
    // / 20 = 100.05. The added millionth keeps rounding from leaving the time a hair before the
    // boundary.
    server.Poll();
    now = (std::floor(now * 20) + 1) / 20 + 1e-6;
    server.Poll();
  }
  std::unique_ptr<RawPeer> a, b, c;
};

TEST_F(RoomServerSnapshotsTest, EachReceiverGetsOneDatagramPerTickWithItsRoomMatesCars) {
  a->Send(Packed(1001, 10.0f, 1));
  b->Send(Packed(2001, 20.0f, 1));
  // Cy's plain state must reach the other two inside their snapshots, next to the packed cars.
  c->Send(msg::State{3, 3001, Car(30.0f).ToStream()});
  NextTick();

  struct Case {
    RawPeer* peer;
    std::vector<int> views;
  };
  // Each list leaves out the receiver's own car and is in ascending order of view id.
  for (Case k : {Case{a.get(), {2001, 3001}}, Case{b.get(), {1001, 3001}}}) {
    auto snapshots = k.peer->TakeOf<msg::Snapshots>();
    ASSERT_EQ(snapshots.size(), 1u);
    auto entries = ReadSnapshotEntries(snapshots[0].entries.data(), snapshots[0].entries.size(), nullptr);
    ASSERT_TRUE(entries);
    std::vector<int> views;
    for (const ReadEntry& e : *entries) {
      views.push_back(e.entry.viewId);
      // Integer division gives back the owner's number, so view 3001 is expected at 3 * 10 = 30.
      EXPECT_NEAR(e.entry.car.Unpack().position.x, (e.entry.viewId / 1000) * 10.0f, 0.005f);
    }
    EXPECT_EQ(views, k.views);
    EXPECT_TRUE(k.peer->TakeOf<msg::State>().empty());
  }
  // The older game gets each packed car as its plain stream, at once and whole.
  auto states = c->TakeOf<msg::State>();
  ASSERT_EQ(states.size(), 2u);
  auto car = CarSnapshot::FromStream(states[0].payload);
  ASSERT_TRUE(car);
  EXPECT_EQ(states[0].viewId, 1001);
  EXPECT_NEAR(car->position.x, 10.0f, 0.005f);
  EXPECT_EQ(car->wheelSet, 3);
  EXPECT_TRUE(c->TakeOf<msg::Snapshots>().empty());
}

TEST_F(RoomServerSnapshotsTest, OnceEveryoneHoldsATickOnlyWhatChangedTravels) {
  // Keeps the earlier ticks that Bo has received, as an entry holding only changes can be read
  // only against one of them.
  SnapshotReceiver bo;
  // Takes exactly one snapshot with one car in it and returns its size in bytes and the car's x.
  // On failure x is -1, which no expected position comes near, so the checks that follow fail too
  // and nothing is read out of range.
  auto receive = [&] {
    auto snapshots = b->TakeOf<msg::Snapshots>();
    EXPECT_EQ(snapshots.size(), 1u);
    auto cars = snapshots.empty() ? std::nullopt : bo.Receive(snapshots[0], now);
    EXPECT_TRUE(cars && cars->size() == 1u);
    return std::make_pair(snapshots.empty() ? 0 : snapshots[0].entries.size(),
                          cars && !cars->empty() ? (*cars)[0].entry.car.Unpack().position.x : -1.0f);
  };
  a->Send(Packed(1001, 10.0f, 1));
  NextTick();
  auto [wholeBytes, x1] = receive();
  EXPECT_NEAR(x1, 10.0f, 0.005f);

  // Bo acknowledges; Ana's car has only moved, so Bo gets the pose alone.
  b->Send(Packed(2001, 20.0f, 1, bo.TakeAcknowledgement()));
  a->Send(Packed(1001, 11.0f, 2));
  NextTick();
  auto [deltaBytes, x2] = receive();
  EXPECT_NEAR(x2, 11.0f, 0.005f);
  // The paint, the wheel set and the other unchanged values stay at home, which has to save more
  // than ten bytes.
  EXPECT_LT(deltaBytes, wholeBytes - 10);

  // A newcomer holds nothing yet: everyone gets whole cars again until it acknowledges.
  auto d = Greeted("Di", "v1", kSnap);
  Enter(*d);
  // This time Bo has no new state to carry the acknowledgement, so it goes in a message of its
  // own.
  auto [tick, mask] = bo.TakeAcknowledgement();
  b->Send(msg::SnapshotAck{tick, mask});
  a->Send(Packed(1001, 12.0f, 3));
  NextTick();
  auto [bytes3, x3] = receive();
  EXPECT_NEAR(x3, 12.0f, 0.005f);
  // Bo has acknowledged the tick before, yet gets as many bytes as for his very first whole car,
  // because Di has acknowledged nothing.
  EXPECT_EQ(bytes3, wholeBytes);
  EXPECT_EQ(d->TakeOf<msg::Snapshots>().size(), 1u);
}

TEST_F(RoomServerSnapshotsTest, AGameThatPacesItsStatesIsToldTheTickRateAndAnOlderOneIsNot) {
  for (uint32_t features : {kSnap | msg::ClientFeatures::kPacedStates, kSnap}) {
    RawPeer p(net);
    p.Send(msg::Hello{kRoomProtocolVersion, "v1", "Ed"});
    p.Send(msg::ClientFeatures{features});
    server.Poll();
    auto rates = p.TakeOf<msg::TickRate>();
    if (features & msg::ClientFeatures::kPacedStates) {
      ASSERT_EQ(rates.size(), 1u);
      EXPECT_EQ(rates[0].ticksPerSecond, 20);
    } else {
      EXPECT_TRUE(rates.empty());
    }
  }
}

TEST_F(RoomServerSnapshotsTest, PackedStatesAreCheckedLikeEveryOther) {
  struct Case {
    const char* what;
    RawPeer* from;
    msg::PackedState message;
  };
  msg::PackedState damaged = Packed(1001, 1.0f, 1);
  damaged.entry.pop_back();
  msg::PackedState two = Packed(1001, 1.0f, 1);
  two.entry.insert(two.entry.end(), two.entry.begin(), two.entry.end());
  msg::PackedState none = Packed(1001, 1.0f, 1);
  none.entry.clear();
  const Case cases[] = {
      {"someone else's car", a.get(), Packed(2001, 1.0f, 1)},
      {"from a game that did not ask for snapshots", c.get(), Packed(3001, 1.0f, 1)},
      {"a damaged entry", a.get(), damaged},
      {"two cars in one", a.get(), two},
      {"no car", a.get(), none},
  };
  for (const Case& k : cases) {
    uint64_t refused = server.stats().refused;
    k.from->Send(k.message);
    NextTick();
    EXPECT_EQ(server.stats().refused, refused + 1) << k.what;
    for (RawPeer* p : {a.get(), b.get(), c.get()}) EXPECT_TRUE(p->Take().empty()) << k.what;
  }
}

TEST(InMemoryRoomDirectoryTest, HeldSeatsCountUntilTakenOrRunOut) {
  InMemoryRoomDirectory d(1);
  double now = 0;
  d.clock = [&] { return now; };
  d.holdSeconds = 5;
  // One player in a room of two, so there is a single seat to hold.
  ASSERT_TRUE(d.Register(RoomListing{"v1", "r1", "1500", kLevel1, 1, 2, true, true, "here"}));
  auto held = d.ReserveRandom("v1", kLevel1, 0, "");
  ASSERT_TRUE(held);
  EXPECT_FALSE(d.ReserveRandom("v1", kLevel1, 0, "")) << "the held seat is the last one";
  // Past the 5 seconds of the hold made at 0, so the seat is on offer again.
  now = 6;  // the player never came
  auto again = d.ReserveRandom("v1", kLevel1, 0, "");
  ASSERT_TRUE(again);
  EXPECT_FALSE(d.Redeem(held->token, "v1", "r1")) << "a hold that ran out is no seat";
  // Redeeming turns the hold into a taken seat. The room now has 2 of 2, so the next attempt fails
  // until a seat is released.
  EXPECT_TRUE(d.Redeem(again->token, "v1", "r1"));
  EXPECT_FALSE(d.TakeSeat("v1", "r1"));
  d.ReleaseSeat("v1", "r1");
  EXPECT_TRUE(d.TakeSeat("v1", "r1"));
}

TEST(InMemoryRoomDirectoryTest, ATokenIsSpentOnceAndOnlyForItsVersionAndRoom) {
  InMemoryRoomDirectory d(1);
  d.Register(RoomListing{"v1", "r1", "1500", kLevel1, 1, 10, true, true, "here"});
  d.Register(RoomListing{"v1", "r2", "1500", {}, 1, 10, true, true, "here"});
  struct Case {
    const char* what;
    std::string version, id;
  };
  for (const Case& c : {Case{"another room", "v1", "r2"}, Case{"another version", "v2", "r1"}}) {
    auto held = d.ReserveRandom("v1", kLevel1, 0, "");
    ASSERT_TRUE(held);
    EXPECT_FALSE(d.Redeem(held->token, c.version, c.id)) << c.what;
    EXPECT_FALSE(d.Redeem(held->token, "v1", "r1")) << c.what << ": a refused token is spent too";
  }
  auto held = d.ReserveRandom("v1", kLevel1, 0, "");
  EXPECT_TRUE(d.Redeem(held->token, "v1", "r1"));
  EXPECT_FALSE(d.Redeem(held->token, "v1", "r1"));
  EXPECT_FALSE(d.Redeem("", "v1", "r1"));
  EXPECT_FALSE(d.ReserveRandom("v1", kLevel1, 0, "elsewhere")) << "rooms of one server only";
}

// A game acknowledges tick 0 before its first snapshot. Past half the range of tick numbers
// that once read as newer than every real tick, so the room never left whole entries.
TEST(RoomSnapshotsTest, AnAcknowledgementBeforeTheFirstSnapshotDoesNotKeepTheRoomOnWholeEntries) {
  for (uint16_t first : {uint16_t{1000}, uint16_t{40000}}) {
    SCOPED_TRACE(first);
    RoomSnapshots room;
    room.AddReceiver(1);
    room.AddReceiver(2);
    room.Acknowledge(2, 0, 0);
    CarSnapshot car;
    auto put = [&](float x) {
      car.position.x = x;
      room.Put(1, SnapshotEntry{1001, 1, 0, *PackedCar::Pack(car)});
    };
    std::vector<ReadEntry> got;
    auto tick = [&](uint16_t t) {
      got.clear();
      room.Tick(t, 0, [&](int actor, void*, const msg::Snapshots& s) {
        ASSERT_EQ(actor, 2);
        got = *ReadSnapshotEntries(s.entries.data(), s.entries.size(), nullptr);
      });
    };
    put(1);
    tick(first);
    room.Acknowledge(2, first, 0);
    put(2);
    tick(static_cast<uint16_t>(first + 1));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].baselineAge, 1) << "written against the acknowledged tick";
  }
}

// A room larger than one datagram holds: each receiver gets its room-mates in numbered parts of
// whole entries, every part within the bound, and its own car in none.
TEST(RoomSnapshotsTest, ALargeRoomsTickGoesInPartsThatTogetherHoldEveryRoomMate) {
  RoomSnapshots room;
  constexpr int kCars = 60;
  for (int actor = 1; actor <= kCars; ++actor) {
    room.AddReceiver(actor);
    CarSnapshot car;
    car.position = Vec3(static_cast<float>(actor), 0, 0);
    room.Put(actor, SnapshotEntry{actor * 1000 + 1, 1, 0, *PackedCar::Pack(car)});
  }
  std::map<int, std::vector<msg::Snapshots>> got;
  room.Tick(7, 0, [&](int actor, void*, const msg::Snapshots& s) { got[actor].push_back(s); });
  ASSERT_EQ(got.size(), static_cast<size_t>(kCars));
  for (const auto& [actor, parts] : got) {
    ASSERT_GE(parts.size(), 2u);
    std::set<int> views;
    for (size_t i = 0; i < parts.size(); ++i) {
      EXPECT_EQ(parts[i].part, i);
      EXPECT_EQ(parts[i].parts, parts.size());
      EXPECT_LE(parts[i].entries.size(), NetLimits::kMaxSnapshotBytes);
      auto entries = ReadSnapshotEntries(parts[i].entries.data(), parts[i].entries.size(), nullptr);
      ASSERT_TRUE(entries) << "each part is whole entries";
      for (const ReadEntry& e : *entries) views.insert(e.entry.viewId);
    }
    EXPECT_EQ(views.size(), static_cast<size_t>(kCars - 1));
    EXPECT_FALSE(views.count(actor * 1000 + 1));
  }
}
}  // namespace
}  // namespace pl
