#include <gtest/gtest.h>

#include "OnlineFixture.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"
#include "platform/vehicle/VehicleSettings.h"
#include "progress/Keys.h"
#include "racing/online/OnlineRoomManager.h"

namespace pl::testing {
namespace {

// The online scene as its content builds it: the driving screen, the room manager with its
// name input, chat and start button, the three status labels and the name overlay.
class OnlineRoomTest : public OnlineFixture {
 protected:
  void SetUp() override {
    engine.scenes().Register("Online", [this](Engine& e) {
      BuildDrivingScreen();
      e.BeginBatch();
      for (const char* label : {"Connection", "Number_Of_Players", "Ping_Text", "Room_Code"})
        e.CreateObject(label)->AddComponent<Text>();
      e.CreateObject(online::kOverlayPanelName);
      manager = e.CreateObject("RoomManager")->AddComponent<OnlineRoomManager>();
      manager->playerName = e.CreateObject("PlayerName")->AddComponent<InputField>();
      manager->friendCode = e.CreateObject("FriendCode")->AddComponent<InputField>();
      manager->startButton = e.CreateObject("StartButton");
      manager->chat = e.CreateObject("Chat");
      e.EndBatch();
    });
  }
  void Open() {
    LoadNow("Online");
    Pump(6);
  }
  std::string LabelText(const char* name) {
    GameObject* go = engine.FindIncludingInactive(name);
    return go ? go->GetComponent<Text>()->text : "<none>";
  }

  OnlineRoomManager* manager = nullptr;
};

TEST_F(OnlineRoomTest, TheFirstPlayerFindsNoRoomCreatesOneAndIsAskedForAName) {
  LoadNow("Online");
  Step();
  EXPECT_FALSE(Shown("PlayerName"));
  EXPECT_FALSE(Shown("StartButton"));
  EXPECT_FALSE(Shown("Chat"));
  EXPECT_EQ(engine.guiColor(), Color(1, 0, 0, 1));  // not connected yet: the status draws red
  Pump(6);
  EXPECT_EQ(Count("Joined Lobby"), 1u);
  EXPECT_EQ(Count("Joining to random room has failed!, Creating new room..."), 1u);
  EXPECT_EQ(Count("Joined Room"), 1u);
  int name = std::stoi(local->roomName());
  EXPECT_GE(name, 1000);
  EXPECT_LE(name, 1999);
  EXPECT_EQ(std::get<int32_t>(local->roomOptions().customRoomProperties.at("levelIndex")), 1);
  EXPECT_EQ(local->roomOptions().maxPlayers, 10);

  EXPECT_TRUE(Shown("PlayerName"));
  EXPECT_FALSE(Shown("Connection"));
  EXPECT_EQ(LabelText("Connection"), "In a room");
  EXPECT_EQ(LabelText("Number_Of_Players"), "Players: 1");
  EXPECT_EQ(LabelText("Ping_Text"), "Ping: 0");
  EXPECT_EQ(engine.guiColor(), Color(1, 1, 1, 1));
  EXPECT_TRUE(engine.FindObjectsOfType<CarController>().empty());  // no car before a name
}

TEST_F(OnlineRoomTest, TheSecondPlayerJoinsTheFirstPlayersRoomAtRandom) {
  Enter(*other, "Ana");
  Open();
  EXPECT_EQ(Count("Joining to random room has failed!, Creating new room..."), 0u);
  EXPECT_EQ(local->roomName(), "1500");
  EXPECT_EQ(LabelText("Number_Of_Players"), "Players: 2");
}

TEST_F(OnlineRoomTest, AFriendsRoomCodeTakesThePlayerThereAndACodeOfNoRoomSaysSo) {
  // The friend's room has four seats, so no join at random lands in it.
  other->SetNickName("Ana");
  other->ConnectUsingSettings(online::kGameVersion);
  Pump();
  RoomOptions small;
  small.maxPlayers = 4;
  small.customRoomProperties = {{online::kLevelIndexProperty, int32_t{online::kLevelIndex}}};
  small.customRoomPropertiesForLobby = {online::kLevelIndexProperty};
  other->CreateRoom("1234", small);
  Pump();
  Open();
  ASSERT_TRUE(local->inRoom());
  std::string drawn = local->roomName();
  ASSERT_NE(drawn, "1234");
  EXPECT_EQ(LabelText("Room_Code"), "Room " + drawn);
  EXPECT_EQ(manager->StatusLine().find("Room " + drawn + ": "), 0u) << manager->StatusLine();

  manager->friendCode->SetText("1234 ");
  manager->JoinFriendCode();
  Pump(8);
  ASSERT_TRUE(local->inRoom());
  EXPECT_EQ(local->roomName(), "1234");
  EXPECT_EQ(other->playerCount(), 2);
  EXPECT_EQ(LabelText("Room_Code"), "Room 1234");

  manager->friendCode->SetText("0000");
  manager->JoinFriendCode();
  Pump(8);
  EXPECT_TRUE(local->inRoom()) << "back in a room at random";
  EXPECT_NE(local->roomName(), "1234");
  EXPECT_EQ(manager->StatusLine().find("No room has the code 0000. Room "), 0u) << manager->StatusLine();
}

TEST_F(OnlineRoomTest, AnEleventhPlayerFindsTheRoomFullAndCreatesANewOne) {
  std::vector<std::unique_ptr<RoomClient>> ten;
  for (int i = 0; i < 10; ++i) {
    RoomSettings elsewhere;
    // Opening the scene below would otherwise make these clients leave their room and free places
    // in it.
    elsewhere.leaveRoomOnSceneLoad = false;
    ten.push_back(std::make_unique<RoomClient>(engine, net.CreateClient(), elsewhere));
    Enter(*ten.back(), "P" + std::to_string(i));
    // The first client creates the room and the other nine join it, which fills it to its limit of
    // ten.
    ASSERT_EQ(ten.back()->roomName(), "1500");
  }
  Open();
  EXPECT_EQ(Count("Joining to random room has failed!, Creating new room..."), 1u);
  EXPECT_TRUE(local->inRoom());
  EXPECT_NE(local->roomName(), "1500");
  // Asks the server itself, which confirms that the newcomer pushed nobody out.
  EXPECT_EQ(server.PlayersIn(online::kGameVersion, "1500"), 10);
}

TEST_F(OnlineRoomTest, ConfirmingTheNameSpawnsTheCarAtTheSpawnPointForEveryone) {
  Enter(*other, "Ana");
  Open();
  manager->SetPlayerName("Bo");
  Pump();
  EXPECT_FALSE(Shown("PlayerName"));
  EXPECT_TRUE(Shown("Chat"));
  EXPECT_TRUE(Shown("StartButton"));
  EXPECT_FALSE(Shown(online::kOverlayPanelName));
  EXPECT_EQ(local->nickName(), "Bo");

  auto mine = CarsOf(*local);
  ASSERT_EQ(mine.size(), 1u);
  CarController* car = mine[0]->carController.get();
  EXPECT_TRUE(car->canControl);
  // The spawner, the camera and the networked car must agree on one controller, or the player
  // would steer one car and watch another.
  EXPECT_EQ(spawner->spawnedCar.get(), car);
  EXPECT_EQ(ChaseCamera::Find(engine)->playerCar.get(), car);
  auto theirs = CarsOf(*other);
  ASSERT_EQ(theirs.size(), 1u);
  EXPECT_EQ(theirs[0]->GetComponent<NetworkView>()->owner().nickName, "Bo");
  // Made one metre above the spawn point, facing its heading; it has not fallen: no physics here.
  Vec3 at = mine[0]->transform()->position();
  EXPECT_NEAR(glm::distance(at, Vec3(10, 1, 5)), 0.0f, 1e-4f);
  EXPECT_NEAR(mine[0]->transform()->eulerAngles().y, 90.0f, 1e-3f);
}

TEST_F(OnlineRoomTest, ABlankNameIsRefusedAndTheInputStays) {
  Open();
  // A lone space is not an empty string, so this covers a name that merely looks filled in.
  manager->SetPlayerName(" ");
  Pump();
  EXPECT_TRUE(Shown("PlayerName"));
  EXPECT_FALSE(Shown("Chat"));
  EXPECT_TRUE(CarsOf(*local).empty());
}

TEST_F(OnlineRoomTest, WithSeveralSpawnPointsEachPlayersFirstCarHasItsOwn) {
  Enter(*other, "Ana");
  Open();
  std::vector<Ref<Transform>> points;
  for (float x : {-20.0f, -10.0f, 0.0f}) {
    GameObject* p = engine.CreateObject("Point");
    // The object has no parent, so its local position is also its world position.
    p->transform()->localPosition = {x, 0, 40};
    points.emplace_back(p->transform());
  }
  // Set before the name is confirmed, because that is when the first car is placed.
  spawner->spawnPoints = points;
  manager->SetPlayerName("Bo");  // the second player in the room
  Pump();
  ASSERT_EQ(CarsOf(*local).size(), 1u);
  // The second player gets the point at index 1, (-10, 0, 40), and the car is made one metre above
  // it.
  EXPECT_NEAR(glm::distance(CarsOf(*local)[0]->transform()->position(), Vec3(-10, 1, 40)), 0.0f, 1e-4f);
}

TEST_F(OnlineRoomTest, ARespawnReplacesTheCarWhereItIsFacingItsHeadingForEveryone) {
  Enter(*other, "Ana");
  Open();
  manager->SetPlayerName("Bo");
  Pump();
  // Kept just to compare addresses later. The respawn destroys this object, so it must not be used
  // after that.
  GameObject* first = CarsOf(*local)[0]->gameObject();
  // Rolled over on its side, heading 45 degrees.
  first->transform()->SetPositionAndRotation(Vec3(30, 0.5f, -4), EulerToQuat({0, 45, 80}));
  spawner->Spawn();
  Pump(8);
  auto mine = CarsOf(*local);
  ASSERT_EQ(mine.size(), 1u);
  EXPECT_NE(mine[0]->gameObject(), first);
  Transform* t = mine[0]->transform();
  // The height is the old 0.5 plus one metre. The heading of 45 degrees is kept, while the 80
  // degree roll is dropped.
  EXPECT_NEAR(glm::distance(t->position(), Vec3(30, 1.5f, -4)), 0.0f, 1e-4f);
  Vec3 up = t->up();
  EXPECT_NEAR(up.y, 1.0f, 1e-4f);  // upright again
  EXPECT_NEAR(t->eulerAngles().y, 45.0f, 0.5f);
  EXPECT_NEAR(glm::length(t->rotation()), 1.0f, 1e-5f);
  // The other game sees the new car only.
  auto theirs = CarsOf(*other);
  ASSERT_EQ(theirs.size(), 1u);
  // An equal view id shows that the car Ana holds is the copy of the new one, not a leftover of
  // the first.
  EXPECT_EQ(theirs[0]->GetComponent<NetworkView>()->viewID(), mine[0]->GetComponent<NetworkView>()->viewID());
}

TEST_F(OnlineRoomTest, APresetOutsideZeroToFiveNeitherChangesNorRestarts) {
  Open();
  int loads = 0;
  // Added after Open, so the first load is not counted.
  engine.scenes().sceneLoaded.push_back([&](const std::string&) { ++loads; });
  // These are the nearest values outside the range on either side.
  for (int preset : {6, -1}) {
    spawner->SelectBehavior(preset);
    spawner->InitBehavior();
    Step();
    EXPECT_EQ(loads, 0) << preset;
  }
  EXPECT_EQ(VehicleSettings::Of(engine).behaviorType, 0);
  spawner->SelectBehavior(3);
  spawner->InitBehavior();
  Step();
  // Selecting a valid preset and applying it reloads the scene once, and the setting outlasts that
  // reload.
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(VehicleSettings::Of(engine).behaviorType, 3);
}

}  // namespace
}  // namespace pl::testing
