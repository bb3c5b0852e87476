#include <gtest/gtest.h>

#include "OnlineFixture.h"
#include "content/online/OnlineContent.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"

namespace pl::testing {
namespace {

// A loopback link the test can cut, as a dead server or a broken network would: while cut the
// game's link is gone (the server sees it leave) and no connect is answered.
class CuttableLink : public ClientTransport {
 public:
  explicit CuttableLink(std::unique_ptr<ClientTransport> inner) : inner_(std::move(inner)) {}
  // Cutting an open link leaves the server at once and queues one Disconnected event for the next
  // Poll. Restoring it with false reopens nothing by itself: the client has to call Connect again.
  void Cut(bool cut) {
    cut_ = cut;
    if (cut && up_) {
      inner_->Disconnect();
      up_ = false;
      lost_ = true;
    }
  }
  bool Connect() override {
    if (cut_) {
      // The attempt is reported as started, and its failure arrives through Poll, as it would from
      // a server that stays silent.
      lost_ = true;
      return true;
    }
    up_ = inner_->Connect();
    return up_;
  }
  void Send(const std::vector<uint8_t>& p, Delivery d) override {
    if (up_) inner_->Send(p, d);
  }
  // Leaves lost_ alone, so a disconnect the client asked for queues no Disconnected event of its
  // own.
  void Disconnect() override {
    inner_->Disconnect();
    up_ = false;
  }
  bool Poll(TransportEvent& e) override {
    // The queued loss comes before the inner transport's events and is cleared first, so one cut
    // is reported once.
    if (lost_) {
      lost_ = false;
      e = {TransportEvent::Kind::Disconnected, 0, {}};
      return true;
    }
    return up_ && inner_->Poll(e);
  }
  void Flush() override {}
  int roundTripTime() const override { return 0; }
  std::string address() const override { return "loopback"; }

 private:
  std::unique_ptr<ClientTransport> inner_;
  bool cut_ = false, up_ = false, lost_ = false;
};

class OnlineConnectionTest : public OnlineFixture {
 protected:
  void SetUp() override {
    auto owned = std::make_unique<CuttableLink>(net.CreateClient());
    link = owned.get();
    local->SetTransport(std::move(owned));
    engine.resources().Add<Prefab>("DrivingCars", "TestCar", std::make_shared<Prefab>(Prefab{"TestCar"}));
    RegisterOnlineScenes(engine);
    engine.scenes().Register("LoadScreen", [](Engine&) {});
    engine.scenes().Register("Garage", [](Engine&) {});
  }
  void PumpSeconds(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      Step();
      server.Poll();
    }
  }
  // The name of the garage button a tap reaches where one is drawn, "" when none is reachable.
  std::string ReachableGarageButton() {
    auto* events = engine.FindObjectOfType<EventSystem>();
    for (const char* name : {"NameGarageButton", "GarageButton"}) {
      GameObject* go = engine.Find(name);
      if (!go) continue;
      Transform* root = go->transform();
      while (root->parent()) root = root->parent();
      Rect r = go->GetComponent<RectTransform>()->CanvasRect();
      Vec2 screen = root->gameObject()->GetComponent<Canvas>()->ToScreen(
          {r.x + r.width / 2, r.y + r.height / 2}, engine.app().screenWidth, engine.app().screenHeight);
      Selectable* hit = events->SelectableAt(screen);
      if (hit && hit->gameObject() == go) return name;
    }
    return "";
  }

  CuttableLink* link = nullptr;
};

TEST_F(OnlineConnectionTest, NoServerSaysWhereItLookedRetriesOnRequestAndNeverHidesTheWayBack) {
  link->Cut(true);
  LoadNow(kOnlineMapScene);
  EXPECT_EQ(ReachableGarageButton(), "NameGarageButton") << "while connecting";
  Pump(4);
  std::string status = TextOf("OnlineStatus");
  EXPECT_NE(status.find("No room server answered at 127.0.0.1:47800"), std::string::npos) << status;
  EXPECT_NE(status.find("PITLANE_ROOM_SERVER"), std::string::npos) << status;
  EXPECT_NE(status.find("--room-server"), std::string::npos) << status;
  EXPECT_TRUE(Shown("RetryButton"));
  EXPECT_FALSE(Shown("PlayerName"));
  EXPECT_FALSE(Shown("PlayerNameOk"));
  EXPECT_FALSE(Shown("NameHint")) << "no line asks for a name while there is no field for it";
  EXPECT_EQ(ReachableGarageButton(), "NameGarageButton") << "with no server";

  // Nothing is tried again until the player asks.
  PumpSeconds(3);
  EXPECT_EQ(Count("Connecting to the room server 127.0.0.1:47800..."), 1u);

  link->Cut(false);
  ASSERT_TRUE(engine.Find("RetryButton")->GetComponent<Button>()->Press());
  Pump(8);
  ASSERT_TRUE(local->inRoom());
  EXPECT_TRUE(Shown("PlayerName"));
  EXPECT_TRUE(Shown("NameHint"));
  EXPECT_FALSE(Shown("RetryButton"));
  EXPECT_EQ(ReachableGarageButton(), "NameGarageButton") << "asked for a name";

  auto* input = engine.Find("PlayerName")->GetComponent<InputField>();
  input->SetText("Bo");
  input->EndEdit();
  Pump(4);
  EXPECT_EQ(ReachableGarageButton(), "GarageButton") << "driving";
  link->Cut(true);
  Pump(2);
  EXPECT_EQ(ReachableGarageButton(), "GarageButton") << "connection lost";

  ASSERT_TRUE(engine.Find("GarageButton")->GetComponent<Button>()->Press());
  StepSeconds(1.0f);
  EXPECT_EQ(engine.scenes().activeSceneName(), "Garage");
}

TEST_F(OnlineConnectionTest, ALostServerIsSaidTheOthersGoAndTheGameReconnectsIntoTheSameRoom) {
  // Ana enters first, so the room exists before the game looks for one, and it stays alive while
  // Bo is away.
  Enter(*other, "Ana");
  LoadNow(kOnlineMapScene);
  ASSERT_TRUE(other->Instantiate("NetworkedVehicles/TestCar", Vec3(0), Quat(1, 0, 0, 0)));
  Pump(8);
  auto* input = engine.Find("PlayerName")->GetComponent<InputField>();
  input->SetText("Bo");
  input->EndEdit();
  Pump(8);
  ASSERT_EQ(local->playerCount(), 2);
  std::string roomId = local->roomId();
  ASSERT_FALSE(roomId.empty());
  ASSERT_TRUE(engine.Find("Anamarker"));

  link->Cut(true);
  Pump(2);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Connection lost: connection lost; reconnecting"));
  EXPECT_TRUE(Shown("Connection"));
  EXPECT_EQ(TextOf("Connection"), "Connection lost");
  EXPECT_EQ(TextOf("OnlineStatus"), "Connection lost. Reconnecting in 1 s");
  EXPECT_EQ(TextOf("Number_Of_Players"), "Players: 0");
  EXPECT_FALSE(engine.Find("Anamarker")) << "the other car goes with the link";
  ASSERT_EQ(CarsOf(*local).size(), 1u) << "only the player's own car is left";
  // A Ref turns false once its object is destroyed, which lets the end of the test tell the old
  // car from its successor.
  Ref<OnlineCarSync> own(CarsOf(*local)[0]);
  EXPECT_EQ(other->playerCount(), 1) << "the server saw Bo leave";
  EXPECT_EQ(CarsOf(*other).size(), 1u);

  // A respawn now says why it cannot be done, and the car in hand stays.
  ASSERT_TRUE(engine.Find("RespawnButton")->GetComponent<Button>()->Press());
  Step();
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Respawn refused: the game is not in a room"));
  EXPECT_FALSE(log.Contains("belongs to player"));
  EXPECT_TRUE(own);

  // Tries again after 1 s, then 2 s later, while the server stays away.
  PumpSeconds(1.2f);
  EXPECT_EQ(Count("Connecting to the room server 127.0.0.1:47800..."), 2u);
  EXPECT_EQ(TextOf("OnlineStatus"), "Connection lost. Reconnecting in 2 s");
  link->Cut(false);
  // The 2 s wait began during the previous frames, so these 132 rounds outlast it and leave time
  // to rejoin and get a new car.
  PumpSeconds(2.2f);
  ASSERT_TRUE(local->inRoom());
  EXPECT_EQ(local->roomId(), roomId) << "back into the room it had";
  EXPECT_EQ(local->playerCount(), 2);
  EXPECT_FALSE(Shown("Connection"));
  EXPECT_TRUE(engine.Find("Anamarker"));
  EXPECT_EQ(CarsOf(*other).size(), 2u) << "Ana sees Bo's car again";
  EXPECT_EQ(CarsOf(*local).size(), 2u) << "Bo's new car and Ana's copy";
  EXPECT_FALSE(own) << "the car of the lost room made way for its successor";
}

}  // namespace
}  // namespace pl::testing
