#include "server/redis/RedisRoomDirectory.h"
#include "server/redis/internal/RoomRecord.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/engine/Log.h"
#include "platform/net/LoopbackNetwork.h"
#include "server/RoomServer.h"
#include "support/RedisServer.h"

namespace pl {
namespace {

const RoomProperties kLevel1{{"levelIndex", int32_t{1}}};

// Every room starts with one player seated, so seats = 2 leaves exactly one free.
RoomListing Room(const std::string& id, const std::string& server, int seats, RoomProperties props = kLevel1) {
  return RoomListing{"v1", id, "1500", std::move(props), 1, seats, true, true, server};
}

void Sleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// Two servers' directories on one private Redis, with short leases and holds.
class RedisRoomDirectoryTest : public ::testing::Test {
 protected:
  RedisRoomDirectoryTest() { Log::SetStderr(false); }
  ~RedisRoomDirectoryTest() override { Log::SetStderr(true); }
  // The tests' 0.4 s sleeps outlast a hold (0.3) but not a lease (0.6), so a seat can expire while
  // its room is still listed without renewal. Changing one of these values means checking the
  // sleeps too.
  static RedisRoomDirectory::Timing Short() {
    RedisRoomDirectory::Timing t;
    t.leaseSeconds = 0.6;
    t.holdSeconds = 0.3;
    t.retrySeconds = 0.05;
    return t;
  }
  std::unique_ptr<RedisRoomDirectory> Directory() {
    return std::make_unique<RedisRoomDirectory>(*RedisAddress::Parse(redis.url()), Short());
  }

  LogCapture log;
  test::RedisServer redis;
};

TEST_F(RedisRoomDirectoryTest, TheLastSeatGoesToOneServerAndAnUntakenHoldComesBack) {
  auto a = Directory(), b = Directory();
  ASSERT_TRUE(a->shared());
  ASSERT_TRUE(a->Register(Room("r1", "a:1", 2)));
  auto fromA = a->ReserveRandom("v1", kLevel1, 0, "");
  auto fromB = b->ReserveRandom("v1", kLevel1, 0, "");
  // Exactly one of the two must succeed; which one does not matter.
  EXPECT_NE(bool(fromA), bool(fromB)) << "one seat was free";
  Sleep(0.4);  // the held seat's player never arrives
  auto again = b->ReserveRandom("v1", kLevel1, 0, "");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->room.server, "a:1");
  EXPECT_EQ(again->room.label, "1500");
  // Redeeming turns the hold into a taken seat, which makes the room 2 of 2.
  EXPECT_TRUE(a->Redeem(again->token, "v1", "r1"));
  EXPECT_FALSE(b->TakeSeat("v1", "r1")) << "the room is full";
  EXPECT_FALSE(b->ReserveIn("v1", "r1"));
  a->ReleaseSeat("v1", "r1");
  auto byId = b->ReserveIn("v1", "r1");
  ASSERT_TRUE(byId);
  EXPECT_EQ(byId->room.server, "a:1");
  // This has to run within the 0.3 s hold that ReserveIn just made; after that the seat would be
  // free again.
  EXPECT_FALSE(b->TakeSeat("v1", "r1")) << "held for the player coming back";
  EXPECT_FALSE(b->ReserveIn("v1", "gone"));
}

TEST_F(RedisRoomDirectoryTest, ATokenIsSpentOnceOnlyForItsRoomAndOnlyInTime) {
  auto a = Directory(), b = Directory();
  a->Register(Room("r1", "a:1", 10));
  // With no properties this room cannot match kLevel1, so the random reservations below can only
  // land in r1.
  a->Register(Room("r2", "a:1", 10, {}));
  auto held = b->ReserveRandom("v1", kLevel1, 0, "");
  ASSERT_TRUE(held);
  EXPECT_FALSE(a->Redeem(held->token, "v1", "r2")) << "another room";
  EXPECT_FALSE(a->Redeem(held->token, "v2", "r1")) << "another version";
  EXPECT_FALSE(a->Redeem("", "v1", "r1"));
  // The refused attempts above must not have used the token up.
  EXPECT_TRUE(a->Redeem(held->token, "v1", "r1"));
  EXPECT_FALSE(a->Redeem(held->token, "v1", "r1")) << "spent";
  auto late = b->ReserveRandom("v1", kLevel1, 0, "");
  ASSERT_TRUE(late);
  Sleep(0.4);
  // The room's own lease is still running here, so the refusal comes from the token's age.
  EXPECT_FALSE(a->Redeem(late->token, "v1", "r1")) << "expired";
}

TEST_F(RedisRoomDirectoryTest, RoomsMatchOnVersionPropertiesSizeAndServer) {
  auto a = Directory(), b = Directory();
  a->Register(Room("r1", "a:1", 10, {{"levelIndex", int32_t{1}}, {"night", true}, {"map", std::string("c:ty")}}));
  struct Case {
    const char* what;
    std::string version;
    RoomProperties expected;
    // A size of 0 and an empty server name set no condition, as the cases that find the room show.
    int seats;
    std::string server;
    bool found;
  };
  const Case cases[] = {
      {"all listed properties", "v1", {{"night", true}, {"map", std::string("c:ty")}}, 10, "", true},
      {"the level as text", "v1", {{"levelIndex", std::string("1")}}, 0, "", false},
      {"another version", "v2", kLevel1, 0, "", false},
      {"another size", "v1", kLevel1, 8, "", false},
      {"another server only", "v1", kLevel1, 0, "b:2", false},
      {"its server only", "v1", kLevel1, 0, "a:1", true},
  };
  for (const Case& c : cases) {
    auto held = b->ReserveRandom(c.version, c.expected, c.seats, c.server);
    EXPECT_EQ(bool(held), c.found) << c.what;
    // Gives the seat back so that no case depends on the holds of earlier ones.
    if (held) b->Cancel(held->token);
  }
}

TEST_F(RedisRoomDirectoryTest, RoomsLeaveWhenTheirLeaseIsNotRenewed) {
  auto a = Directory(), b = Directory();
  a->Register(Room("kept", "a:1", 10));
  // The rooms differ in size, 10 against 8, which lets the checks at the end ask for each one
  // separately.
  a->Register(Room("dropped", "a:1", 8));
  for (int i = 0; i < 8; ++i) {  // 1.2 s, twice the lease; only "kept" is renewed
    a->Maintain([] { return std::vector<RoomListing>{Room("kept", "a:1", 10)}; });
    Sleep(0.15);
  }
  EXPECT_TRUE(b->ReserveRandom("v1", kLevel1, 10, ""));
  EXPECT_FALSE(b->ReserveRandom("v1", kLevel1, 8, "")) << "only the renewed room is left";
}

TEST_F(RedisRoomDirectoryTest, AServerWithoutItsStoreLogsOnceRefusesSharingAndRelistsWhenItReturns) {
  redis.Stop();
  auto a = Directory();
  EXPECT_FALSE(a->shared());
  EXPECT_FALSE(a->Register(Room("r1", "a:1", 10)));
  EXPECT_FALSE(a->ReserveRandom("v1", kLevel1, 0, ""));
  redis.Start();
  Sleep(0.1);
  // The earlier Register failed, so the listing can only come from the rooms this callback
  // returns.
  a->Maintain([] { return std::vector<RoomListing>{Room("r1", "a:1", 10)}; });
  EXPECT_TRUE(a->shared());
  auto b = Directory();
  EXPECT_TRUE(b->ReserveRandom("v1", kLevel1, 0, "")) << "listed again";

  redis.Stop();  // lost while running
  // Three failing calls in a row must add just one line to the log.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(a->TakeSeat("v1", "r1"));
  EXPECT_FALSE(a->shared());
  int lossLines = 0;
  // Each line adds 0 or 1, so a line holding both phrases still counts once.
  for (const LogLine& line : log.Lines()) lossLines += line.text.find("out of reach") != std::string::npos ||
                                                       line.text.find("lost the Redis store") != std::string::npos;
  EXPECT_EQ(lossLines, 2) << "one line at start, one for the later loss";
}

TEST_F(RedisRoomDirectoryTest, ACodeIsHeldByOneRoomOfTheLobbyAndFoundFromAnyServer) {
  auto a = Directory(), b = Directory();
  ASSERT_TRUE(a->Register(Room("r1", "a:1", 4)));  // its label, 1500, is its code
  EXPECT_TRUE(a->ClaimCode("v1", "1500", "r1")) << "again for the same room";
  EXPECT_FALSE(b->ClaimCode("v1", "1500", "r2"));
  auto found = b->FindCode("v1", "1500");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->id, "r1");
  EXPECT_EQ(found->server, "a:1");
  EXPECT_FALSE(b->FindCode("v2", "1500")) << "codes are per game version";
  a->Remove("v1", "r1");
  EXPECT_FALSE(b->FindCode("v1", "1500"));
  EXPECT_TRUE(b->ClaimCode("v1", "1500", "r2"));
}

TEST_F(RedisRoomDirectoryTest, WhileTheStoreIsAwayAServerStillSeatsPlayersInItsOwnRooms) {
  auto directory = Directory();
  LoopbackNetwork net;
  RoomServer server(net.server(), *directory, {}, "a:1");
  struct Player {
    std::unique_ptr<ClientTransport> link;
    std::vector<NetMessage> got;
  };
  auto send = [&](Player& p, const NetMessage& m) {
    p.link->Send(EncodeMessage(m), Delivery::Reliable);
    server.Poll();
    TransportEvent e;
    p.got.clear();
    while (p.link->Poll(e))
      if (e.kind == TransportEvent::Kind::Received)
        if (auto message = DecodeMessage(e.data)) p.got.push_back(*message);
  };
  auto arrive = [&] {
    Player p{net.CreateClient(), {}};
    p.link->Connect();
    send(p, msg::Hello{kRoomProtocolVersion, "v1", "P"});
    send(p, msg::ClientFeatures{msg::ClientFeatures::kRedirects | msg::ClientFeatures::kRoomIds |
                                msg::ClientFeatures::kRejoinTokens});
    send(p, msg::JoinLobby{});
    return p;
  };
  auto joined = [](const Player& p) {
    return std::any_of(p.got.begin(), p.got.end(), [](const NetMessage& m) { return std::holds_alternative<msg::RoomJoined>(m); });
  };
  RoomOptions level;
  level.maxPlayers = 3;
  level.customRoomProperties = kLevel1;
  level.customRoomPropertiesForLobby = {"levelIndex"};
  Player host = arrive();
  send(host, msg::CreateRoom{"1500", level});
  ASSERT_TRUE(joined(host));
  std::string id;
  for (const NetMessage& m : host.got)
    if (auto* identity = std::get_if<msg::RoomIdentity>(&m)) id = identity->roomId;
  ASSERT_FALSE(id.empty());

  redis.Stop();
  Player second = arrive();
  send(second, msg::JoinRandom{kLevel1, 3});
  EXPECT_TRUE(joined(second)) << "join-random finds the server's own room";
  std::string token;
  for (const NetMessage& m : second.got)
    if (auto* t = std::get_if<msg::RejoinToken>(&m)) token = t->token;
  ASSERT_FALSE(token.empty());
  second.link->Disconnect();
  server.Poll();
  Player back = arrive();
  send(back, msg::JoinRoom{id, token});
  EXPECT_TRUE(joined(back)) << "and so does coming back with the rejoin token";
  Player third = arrive();
  send(third, msg::JoinRandom{kLevel1, 3});
  Player fourth = arrive();
  send(fourth, msg::JoinRandom{kLevel1, 3});
  EXPECT_TRUE(joined(third));
  EXPECT_FALSE(joined(fourth)) << "three seats, taken";
}

TEST(RedisAddressTest, UrlsOfBothFormsParseAndOthersAreRefused) {
  struct Case {
    std::string text;
    bool ok;
    std::string host, socket;
    uint16_t port;
  };
  // A missing port becomes 6379. Refused are a socket path that is not absolute, an empty host, a
  // port above 65535 and a foreign scheme.
  const Case cases[] = {
      {"redis://10.0.0.5:6380", true, "10.0.0.5", "", 6380},
      {"redis://cache", true, "cache", "", 6379},
      {"unix:///run/pl/redis.sock", true, "", "/run/pl/redis.sock", 6379},
      {"unix://relative.sock", false, "", "", 0},
      {"redis://:6379", false, "", "", 0},
      {"redis://h:99999", false, "", "", 0},
      {"http://h:1", false, "", "", 0},
  };
  for (const Case& c : cases) {
    auto a = RedisAddress::Parse(c.text);
    ASSERT_EQ(bool(a), c.ok) << c.text;
    if (!a) continue;
    EXPECT_EQ(a->host, c.host) << c.text;
    EXPECT_EQ(a->socketPath, c.socket) << c.text;
    // The port is compared only for network addresses, since a socket path does not use one.
    if (!c.host.empty()) {
      EXPECT_EQ(a->port, c.port) << c.text;
    }
  }
}

}  // namespace
// A room's properties come back from the store as text: anything but the stored form is refused,
// never thrown over.
TEST(RoomRecord, StoredPropertiesReadBackAndAnythingElseIsRefused) {
  RoomProperties props{{"map", std::string("city")}, {"laps", int32_t{3}}, {"ranked", true}};
  EXPECT_EQ(redis_detail::DecodeProperties(redis_detail::EncodeProperties(props)), props);
  for (const char* text : {"ab:map", "3:mapx4:city", "3:mapi2:zz", "-1:xs1:y", "3:maps99:city", "3:map"})
    EXPECT_EQ(redis_detail::DecodeProperties(text), std::nullopt) << text;
  EXPECT_EQ(redis_detail::DecodeProperties(""), RoomProperties{});
}

}  // namespace pl
