/*
 * Runs room clients against a separate server process over a real ENet link. Both players of a
 * test live in one engine, so Step advances them together and an object shared over the network
 * exists there twice, once for its owner and once as the other player's copy. A client has to
 * reach the lobby before it joins or creates a room, so each step is followed by a wait in Until.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/net/EnetTransport.h"
#include "platform/net/NetObserver.h"
#include "platform/net/NetworkView.h"
#include "platform/net/RoomClient.h"
#include "platform/net/RoomListener.h"
#include "support/SceneFixture.h"
#include "support/ServerProcess.h"

namespace pl {
namespace {

class Counter : public Behaviour, public NetObserver {
  PL_BEHAVIOUR(Counter)
 public:
  int32_t value = 0;
  // One method serves both directions, so values must be read in the order and with the types they
  // were written.
  void OnSerializeView(NetStream& s, const NetMessageInfo&) override {
    if (s.isWriting()) s.SendNext(value);
    else s.ReceiveNext(value);
  }
};

class EnetRoomTest : public testing::SceneFixture {
 protected:
  EnetRoomTest() {
    // Instantiate refers to prefabs by name, so this has to be registered before any client asks
    // for one.
    engine.RegisterPrefab("Net/Counter", [](Engine& e) {
      GameObject* go = e.CreateObject("Counter");
      go->AddComponent<Counter>();
      return go;
    });
  }
  // Every client gets its own transport, which makes it a separate player to the server despite
  // the shared engine.
  std::unique_ptr<RoomClient> Client(const std::string& name) {
    auto c = std::make_unique<RoomClient>(engine, std::make_unique<EnetClientTransport>("127.0.0.1", server.port()));
    c->SetNickName(name);
    return c;
  }
  // Runs frames in real time until `done` or five seconds pass.
  template <typename F>
  bool Until(F done) {
    // Counted in real time because the server is another process and does not follow the engine's
    // frames.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
      Step();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  test::ServerProcess server;
};

TEST_F(EnetRoomTest, TwoGamesMeetAndDriveThroughTheServerProgram) {
  ASSERT_NE(server.port(), 0) << "pitlane-server did not start";
  RoomProperties level{{"levelIndex", int32_t{1}}};
  RoomOptions options;
  options.maxPlayers = 10;
  options.customRoomProperties = level;
  options.customRoomPropertiesForLobby = {"levelIndex"};

  auto a = Client("Ana");
  a->ConnectUsingSettings("enet-test");
  ASSERT_TRUE(Until([&] { return a->insideLobby(); }));
  a->JoinRandomRoom(level, 10);
  ASSERT_TRUE(Until([&] { return a->insideLobby(); }));  // nothing to join: back in the lobby
  a->CreateRoom("1777", options);
  ASSERT_TRUE(Until([&] { return a->inRoom(); }));

  auto b = Client("Bo");
  b->ConnectUsingSettings("enet-test");
  ASSERT_TRUE(Until([&] { return b->insideLobby(); }));
  b->JoinRandomRoom(level, 10);
  // Waits for both sides, since the news of the second player reaches the first one separately.
  ASSERT_TRUE(Until([&] { return b->inRoom() && a->playerCount() == 2; }));
  EXPECT_EQ(b->roomName(), "1777");
  EXPECT_EQ(b->FindPlayer(1)->nickName, "Ana");

  GameObject* car = a->Instantiate("Net/Counter", Vec3(0), Quat(1, 0, 0, 0));
  ASSERT_TRUE(car);
  car->GetComponent<Counter>()->value = 7;
  // Finds the other player's copy by its view not being owned. It is looked up anew on every call,
  // because the copy appears and disappears with network traffic.
  auto copyOf = [&]() -> Counter* {
    for (Counter* c : engine.FindObjectsOfType<Counter>())
      if (!c->GetComponent<NetworkView>()->isMine()) return c;
    return nullptr;
  };
  // The value was set after Instantiate, so 7 can reach the copy only through OnSerializeView.
  ASSERT_TRUE(Until([&] { return copyOf() && copyOf()->value == 7; }));
  EXPECT_GE(b->roundTripTime(), 0);

  a->Disconnect();
  // When the owner leaves, its objects must vanish for the players who stay.
  EXPECT_TRUE(Until([&] { return b->playerCount() == 1 && !copyOf(); }));
}

TEST_F(EnetRoomTest, ASilentServerIsNoticedWithinAboutThreeSeconds) {
  ASSERT_NE(server.port(), 0) << "pitlane-server did not start";
  auto a = Client("Ana");
  std::string cause;
  struct Lost : RoomListener {
    std::string* cause;
    void OnDisconnected(const std::string& c) override { *cause = c; }
  } listener;
  listener.cause = &cause;
  a->AddListener(&listener);
  a->ConnectUsingSettings("enet-test");
  ASSERT_TRUE(Until([&] { return a->insideLobby(); }));

  server.Freeze();
  auto frozenAt = std::chrono::steady_clock::now();
  ASSERT_TRUE(Until([&] { return !cause.empty(); }));
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - frozenAt).count();
  EXPECT_EQ(cause, "connection lost");
  // Tighter than the five seconds Until allows, so a late notice fails here even though the wait
  // succeeded.
  EXPECT_LE(seconds, 4.5);
  EXPECT_GE(seconds, 1.0) << "a short hiccup must not end the link";
  // The listener is declared after the client and so destroyed before it; it must be taken off
  // first.
  a->RemoveListener(&listener);
}

}  // namespace
}  // namespace pl
