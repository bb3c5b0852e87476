#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "OnlineFixture.h"
#include "content/online/OnlineContent.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
#include "racing/online/LanHost.h"

namespace pl::testing {
namespace {

// A room server that never answers: every connect ends in "no server".
class Silent : public ClientTransport {
 public:
  // Setting the flag is also the result: the attempt counts as started, and the next Poll reports
  // its failure.
  bool Connect() override { return pending_ = true; }
  void Send(const std::vector<uint8_t>&, Delivery) override {}
  // Dropping the pending attempt means a cancelled connect reports nothing.
  void Disconnect() override { pending_ = false; }
  bool Poll(TransportEvent& e) override {
    if (!pending_) return false;
    pending_ = false;
    e = {TransportEvent::Kind::Disconnected, 0, {}};
    return true;
  }
  void Flush() override {}
  int roundTripTime() const override { return 0; }
  std::string address() const override { return "nowhere"; }

 private:
  bool pending_ = false;
};

class OnlineLanHostTest : public OnlineFixture {
 protected:
  void SetUp() override {
    local->SetTransport(std::make_unique<Silent>());
    engine.resources().Add<Prefab>("DrivingCars", "TestCar", std::make_shared<Prefab>(Prefab{"TestCar"}));
    RegisterOnlineScenes(engine);
    LoadNow(kOnlineMapScene);
    Pump(4);
  }
  void Press(const char* name) { ASSERT_TRUE(engine.Find(name)->GetComponent<Button>()->Press()) << name; }
  // Frames in real time (the game's link is real ENet now) until `done` or five seconds.
  template <typename F>
  bool Until(F done, LanHost* other = nullptr) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
      Step();
      if (other) other->Poll();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
};

TEST_F(OnlineLanHostTest, WithNoServerTheGameHostsItsOwnRoom) {
  ASSERT_TRUE(Shown("LanHostButton"));
  EXPECT_EQ(TextOf("LanHostButton"), "HOST ON THIS NETWORK");
  Press("LanHostButton");
  ASSERT_TRUE(engine.Service<LanHost>() && engine.Service<LanHost>()->running());
  // No host is passed to Until here: stepping the engine is enough to keep the game's own host
  // running.
  ASSERT_TRUE(Until([&] { return local->inRoom(); }));
  // Being in the room comes before the screen shows it, so the change of controls gets its own
  // wait.
  EXPECT_TRUE(Until([&] { return Shown("PlayerName") && !Shown("LanHostButton"); }));
  EXPECT_EQ(engine.Service<LanHost>()->roomCount(), 1u);
}

TEST_F(OnlineLanHostTest, AGameHeardHostingIsJoinedWithAPressAndItsLeavingIsToldPlainly) {
  // Another game on this machine hosts, announcing itself on the loopback broadcast address.
  LanHost other(online::kGameVersion, LanBeacon::kDefaultPort, "127.255.255.255:" + std::to_string(LanBeacon::kDefaultPort));
  ASSERT_TRUE(other.Start());
  std::string row = "JOIN 127.0.0.1:" + std::to_string(other.port()) + " (0 rooms)";
  ASSERT_TRUE(Until([&] { return Shown("LanGame0") && TextOf("LanGame0") == row; }, &other)) << TextOf("LanGame0");
  Press("LanGame0");
  ASSERT_TRUE(Until([&] { return local->inRoom(); }, &other));
  EXPECT_EQ(local->settings().port, other.port());
  EXPECT_FALSE(Shown("LanGame0"));

  other.Stop();
  ASSERT_TRUE(Until([&] { return !local->isConnected(); }));
  for (int i = 0; i < 180; ++i) Step();  // three seconds of frames: a lost link would be tried again by now
  std::string status = TextOf("OnlineStatus");
  EXPECT_EQ(status.find(LanHost::kClosedMessage), 0u) << status;
  EXPECT_FALSE(local->isConnected()) << "no reconnect to a host that has left";
  EXPECT_TRUE(Shown("LanHostButton"));
}

}  // namespace
}  // namespace pl::testing
