#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <map>
#include <random>
#include <thread>

#include "platform/net/EnetTransport.h"
#include "platform/net/RoomClient.h"
#include "platform/net/RoomListener.h"
#include "server/redis/internal/RedisLink.h"
#include "support/RedisServer.h"
#include "support/SceneFixture.h"
#include "support/ServerProcess.h"

namespace pl {
namespace {

constexpr int kSeats = 10;
constexpr double kLeaseSeconds = 2.0;
const RoomProperties kLevel1{{"levelIndex", int32_t{1}}};

// One game's way into a room, as the online map does it: join at random, else create a room
// with a drawn label, and after a failed create join at random again.
struct Player : RoomListener {
  RoomClient* client = nullptr;
  std::mt19937* random = nullptr;
  void OnJoinedLobby() override { client->JoinRandomRoom(kLevel1, kSeats); }
  void OnJoinRandomFailed(int, const std::string&) override {
    RoomOptions o;
    o.maxPlayers = kSeats;
    o.customRoomProperties = kLevel1;
    o.customRoomPropertiesForLobby = {"levelIndex"};
    client->CreateRoom(std::to_string(std::uniform_int_distribution<int>(1000, 1999)(*random)), o);
  }
  void OnCreateRoomFailed(int, const std::string&) override { client->JoinRandomRoom(kLevel1, kSeats); }
};

// Three pitlane-server programs sharing one private Redis, with a short lease.
class RoomClusterTest : public testing::SceneFixture {
 protected:
  RoomClusterTest() {
    for (int i = 0; i < 3; ++i)
      servers.push_back(std::make_unique<test::ServerProcess>(std::vector<std::string>{
          "--port", "0", "--directory", redis.url(), "--lease-seconds", std::to_string(kLeaseSeconds),
          "--hold-seconds", "2", "--max-links-per-address", "0"}));
  }

  struct Game {
    std::unique_ptr<RoomClient> client;
    std::unique_ptr<Player> player;
    int home = 0;
  };
  void Start(Game& g, int home) {
    const auto& server = *servers[home];
    RoomSettings settings;
    settings.port = server.port();
    g.home = home;
    g.player = std::make_unique<Player>();
    g.client =
        std::make_unique<RoomClient>(engine, std::make_unique<EnetClientTransport>("127.0.0.1", server.port()), settings);
    g.player->client = g.client.get();
    g.player->random = &random;
    g.client->AddListener(g.player.get());
    g.client->ConnectUsingSettings("cluster-test");
  }

  // Frames in real time until every game is in a room; checks on every frame that no room
  // holds more than its seats. `starting` games connect a few a frame, as players arrive.
  bool AllSeated(std::vector<Game>& games, std::vector<int> starting, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      for (int n = 0; n < 3 && !starting.empty(); ++n) {
        int i = starting.back();
        starting.pop_back();
        Start(games[i], i % 3 == 0 && down >= 0 ? 1 + i % 2 : i % 3);
      }
      Step();
      std::map<std::string, int> seated;
      bool all = starting.empty();
      for (const Game& g : games) {
        if (!g.client) continue;
        EXPECT_LE(g.client->playerCount(), kSeats);
        if (g.client->inRoom()) seated[g.client->roomId()]++;
        else all = false;
      }
      for (const auto& [room, players] : seated) EXPECT_LE(players, kSeats) << "room " << room;
      if (all) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }

  // The servers of the rooms listed in the store now.
  std::vector<std::string> ListedServers() {
    redis_detail::RedisLink link;
    std::vector<std::string> out;
    if (!link.Open(*RedisAddress::Parse(redis.url()), 1000, nullptr)) return out;
    auto keys = link.Command({"KEYS", "pitlane:*:room"});
    for (const auto& key : keys ? keys->elements : std::vector<redis_detail::Reply>{})
      if (auto server = link.Command({"HGET", key.text, "server"}); server && !server->text.empty())
        out.push_back(server->text);
    return out;
  }

  test::RedisServer redis;
  std::vector<std::unique_ptr<test::ServerProcess>> servers;
  std::mt19937 random{42};
  int down = -1;
};

TEST_F(RoomClusterTest, SixtyGamesOnThreeServersFillRoomsOfTenAndALostServersPlayersSitDownElsewhere) {
  for (const auto& s : servers) ASSERT_NE(s->port(), 0) << "a pitlane-server did not start";
  std::vector<Game> games(60);
  std::vector<int> all;
  for (int i = 59; i >= 0; --i) all.push_back(i);
  ASSERT_TRUE(AllSeated(games, all, 20.0));
  int movedAcross = 0;
  for (const Game& g : games) movedAcross += g.client->serverAddress() != servers[g.home]->address();
  EXPECT_GT(movedAcross, 0) << "some joins should land in rooms of another server";
  RecordProperty("rooms", static_cast<int>(ListedServers().size()));
  RecordProperty("joinsOnAnotherServer", movedAcross);

  // Server 0 dies without a word. Its games find their link gone (here at once; a game sees it
  // within ENet's time-out) and come back through the other two servers.
  std::string dead = servers[0]->address();
  auto listed = [&] {
    auto s = ListedServers();
    return std::count(s.begin(), s.end(), dead);
  };
  ASSERT_GT(listed(), 0);
  servers[0]->Kill(SIGKILL);
  down = 0;
  auto killed = std::chrono::steady_clock::now();
  std::vector<int> orphans;
  for (int i = 0; i < 60; ++i) {
    if (games[i].client->serverAddress() != dead) continue;
    games[i].client.reset();
    orphans.push_back(i);
  }
  ASSERT_FALSE(orphans.empty());
  while (listed() > 0 && std::chrono::steady_clock::now() - killed < std::chrono::seconds(10)) {
    Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  double gone = std::chrono::duration<double>(std::chrono::steady_clock::now() - killed).count();
  EXPECT_EQ(listed(), 0);
  RecordProperty("deadRoomsGoneAfterMs", static_cast<int>(gone * 1000));
  RecordProperty("orphans", static_cast<int>(orphans.size()));
  EXPECT_LE(gone, kLeaseSeconds + 1.0) << "the dead server's rooms outlived its lease";

  EXPECT_TRUE(AllSeated(games, orphans, 20.0));
  for (const Game& g : games) EXPECT_NE(g.client->serverAddress(), dead);
}

}  // namespace
}  // namespace pl
