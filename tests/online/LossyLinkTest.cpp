// Two games drive together through a link that drops a tenth of the datagrams and delays each by
// up to 100 ms, in real time over ENet, with the room server in this process.
#include <gtest/gtest.h>

#include <thread>

#include "OnlineFixture.h"
#include "platform/net/EnetTransport.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PlaneCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/store/ColorValue.h"
#include "progress/Keys.h"
#include "support/LossyUdpRelay.h"

namespace pl::testing {
namespace {

// Ana's game owns a car driving in circles; Bo's game draws its copy. `snapshots` picks the
// per-tick form or the plain stream of an older game.
class LossyLinkTest : public OnlineFixture, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    store.SetInt(keys::kSelectedCarId, 0);
    WriteColor(store, std::string(keys::kPaintCarPrefix) + "0", Color(0.1f, 0.6f, 0.3f, 1.0f));
    PhysicsWorld::Install(engine);
    BuildDrivingScreen();
    engine.CreateObject("Ground")->AddComponent<PlaneCollider>();

    transport = EnetServerTransport::Listen("127.0.0.1", 0, 16, 4096);
    ASSERT_TRUE(transport);
    realServer = std::make_unique<RoomServer>(*transport, realDirectory);
    relay = std::make_unique<LossyUdpRelay>(transport->port(), 0.10, 0.100);
    RoomSettings settings;
    settings.snapshots = GetParam();
    settings.leaveRoomOnSceneLoad = false;
    other = std::make_unique<RoomClient>(engine, std::make_unique<EnetClientTransport>("127.0.0.1", relay->port()), settings);
    local = std::make_unique<RoomClient>(engine, std::make_unique<EnetClientTransport>("127.0.0.1", relay->port()), settings);
    engine.SetService<RoomClient>(local.get());
    EnterReal(*other, "Ana");
    EnterReal(*local, "Bo");
    ASSERT_TRUE(other->inRoom() && local->inRoom());

    ownerObject = other->Instantiate(std::string(online::kNetworkedVehicles) + "/TestCar", Vec3(0, 0.6f, 0),
                                     Quat(1, 0, 0, 0));
    ASSERT_TRUE(ownerObject);
    owner = ownerObject->GetComponent<OnlineCarSync>();
    CarController* car = owner->carController.get();
    car->externalController = true;
    car->engineRunning = true;
    car->gasInput = 0.5f;
    car->steerInput = 0.4f;
    RunFor(1.0);
    auto copies = CarsOf(*local);
    ASSERT_EQ(copies.size(), 1u);
    remote = copies[0];
  }

  // Frames of 1/60 s, in step with the wall clock, the server polled between them.
  void RunFor(double seconds, const std::function<void()>& eachFrame = {}) {
    using clock = std::chrono::steady_clock;
    auto next = clock::now();
    for (int frames = static_cast<int>(seconds * 60); frames > 0; --frames) {
      engine.Frame(1.0f / 60.0f);
      realServer->Poll(0);
      if (eachFrame) eachFrame();
      next += std::chrono::microseconds(16667);
      std::this_thread::sleep_until(next);
    }
  }
  void EnterReal(RoomClient& c, const std::string& name) {
    c.SetNickName(name);
    c.ConnectUsingSettings(online::kGameVersion);
    RoomProperties level{{online::kLevelIndexProperty, int32_t{online::kLevelIndex}}};
    for (int tries = 0; tries < 300 && !c.insideLobby(); ++tries) RunFor(1.0 / 60);
    c.JoinRandomRoom(level, online::kMaxPlayersPerRoom);
    for (int tries = 0; tries < 300 && c.clientState() == ClientState::Joining; ++tries) RunFor(1.0 / 60);
    if (c.inRoom()) return;
    RoomOptions o;
    o.maxPlayers = online::kMaxPlayersPerRoom;
    o.customRoomProperties = level;
    o.customRoomPropertiesForLobby = {online::kLevelIndexProperty};
    c.CreateRoom("1500", o);
    for (int tries = 0; tries < 300 && !c.inRoom(); ++tries) RunFor(1.0 / 60);
  }

  std::unique_ptr<EnetServerTransport> transport;
  InMemoryRoomDirectory realDirectory{9};
  std::unique_ptr<RoomServer> realServer;
  std::unique_ptr<LossyUdpRelay> relay;
  GameObject* ownerObject = nullptr;
  OnlineCarSync* owner = nullptr;
  OnlineCarSync* remote = nullptr;
};

TEST_P(LossyLinkTest, TheCopyStaysCloseMovesSmoothlyAndRecoversWithTheLink) {
  float farthest = 0, biggestStep = 0, fastest = 0;
  Vec3 last = remote->transform()->position();
  RunFor(6.0, [&] {
    Vec3 now = remote->transform()->position();
    farthest = std::max(farthest, glm::distance(now, ownerObject->transform()->position()));
    biggestStep = std::max(biggestStep, glm::distance(now, last));
    fastest = std::max(fastest, glm::length(owner->rigid->velocity()));
    last = now;
  });
  EXPECT_GT(relay->dropped(), 10u);  // the link really was bad
  EXPECT_GT(fastest, 5.0f);  // and the car really drove
  // The other player's car is seen where it was a moment ago: under 0.4 s of its driving
  // behind (about 9 m at the 22 m/s it reaches), through the late and lost states.
  EXPECT_LT(farthest, fastest * 0.4f);
  // No frame moves the copy much further than the car itself goes in one: no snap, no jump
  // from one received state to the next.
  EXPECT_LT(biggestStep, fastest / 60.0f * 2.0f + 0.1f);

  // The name and the paint came through.
  EXPECT_EQ(remote->GetComponent<NetworkView>()->owner().nickName, "Ana");
  EXPECT_TRUE(engine.Find("Anamarker"));
  Color paint = remote->GetComponent<OnlineCarLook>()->currentPaintMaterial->color();
  EXPECT_NEAR(paint.r, 0.1f, 1.0f / 255);
  EXPECT_NEAR(paint.g, 0.6f, 1.0f / 255);
  EXPECT_NEAR(paint.b, 0.3f, 1.0f / 255);
  EXPECT_EQ(paint.a, 1.0f);

  // A clean link again: the copy closes up on the car and keeps getting its states.
  relay->SetLink(0, 0);
  RunFor(2.0);
  float gap = 0;
  RunFor(1.0, [&] { gap = std::max(gap, glm::distance(remote->transform()->position(), ownerObject->transform()->position())); });
  EXPECT_LT(gap, fastest * 0.5f);
  EXPECT_GT(remote->updateTime, engine.time().time() - 0.3);
  EXPECT_TRUE(local->inRoom() && other->inRoom());
}

INSTANTIATE_TEST_SUITE_P(BothWireForms, LossyLinkTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Snapshots" : "PlainStream"; });

}  // namespace
}  // namespace pl::testing
