#include <gtest/gtest.h>

#include "OnlineFixture.h"
#include "platform/physics/Rigidbody.h"
#include "platform/store/ColorValue.h"
#include "progress/Keys.h"

namespace pl::testing {
namespace {

// Two games in one room: `other` (Ana) owns a car, `local` (Bo) holds its copy. The owner's
// car is switched off until Speak(), so no snapshot arrives behind a test's back.
class OnlineCarSyncTest : public OnlineFixture {
 protected:
  void SetUp() override {
    store.SetInt(keys::kSelectedCarId, 0);
    WriteColor(store, std::string(keys::kPaintCarPrefix) + "0", Color(0.9f, 0.1f, 0.1f, 0.5f));
    store.SetInt(std::string(keys::kSelectedWheelsPrefix) + "0", 4);
    BuildDrivingScreen();
    Enter(*other, "Ana");
    Enter(*local, "Bo");
    ASSERT_TRUE(local->inRoom());
    ownerObject = other->Instantiate(std::string(online::kNetworkedVehicles) + "/TestCar", Vec3(2, 0, 3),
                                     EulerToQuat({0, 30, 0}));
    ASSERT_TRUE(ownerObject);
    ownerObject->SetActive(false);
    Pump(2);
    auto copies = CarsOf(*local);
    ASSERT_EQ(copies.size(), 1u);
    owner = ownerObject->GetComponent<OnlineCarSync>();
    remote = copies[0];
  }

  // The owner's snapshot as it goes on the wire.
  NetStream Snapshot() {
    NetStream w;
    owner->OnSerializeView(w, {});
    return NetStream(w.bytes());
  }
  Vec3 RemotePosition() { return remote->transform()->position(); }
  // The owner's car at that pose, its snapshot received now as sent at `sentTime` on its clock.
  void Receive(Vec3 position, Quat rotation, Vec3 velocity, double sentTime) {
    ownerObject->transform()->SetPositionAndRotation(position, rotation);
    owner->rigid->SetVelocity(velocity);
    NetStream snapshot = Snapshot();
    NetMessageInfo info;
    info.stamped = true;
    info.sentTime = sentTime;
    remote->OnSerializeView(snapshot, info);
  }
  void Speak() { ownerObject->SetActive(true); }

  GameObject* ownerObject = nullptr;
  OnlineCarSync* owner = nullptr;
  OnlineCarSync* remote = nullptr;
};

TEST_F(OnlineCarSyncTest, EachCopyKnowsWhoseItIsFromTheStart) {
  EXPECT_TRUE(owner->isMine());
  EXPECT_FALSE(remote->isMine());
  EXPECT_TRUE(owner->carController->canControl);
  EXPECT_FALSE(remote->carController->canControl);
  // Named after the view so each copy's name is its own.
  EXPECT_EQ(ownerObject->name, "TestCar(Clone)1001");
  EXPECT_EQ(remote->gameObject()->name, "TestCar(Clone)1001");
  EXPECT_EQ(owner->my_wheel_id, 4);
  EXPECT_EQ(owner->currentPaintMaterial->color(), Color(0.9f, 0.1f, 0.1f, 0.5f));
  EXPECT_EQ(owner->game_ui_minimap.get(), hud);
}

TEST_F(OnlineCarSyncTest, TheSnapshotIsTwentyOneTypedValuesInTheirFixedOrder) {
  CarController& car = *owner->carController;
  car.gasInput = 0.1f;
  car.brakeInput = 0.2f;
  car.steerInput = -0.3f;
  car.handbrakeInput = 0.4f;
  car.boostInput = 0.5f;
  car.clutchInput = 0.6f;
  car.idleInput = 0.7f;
  car.currentGear = 3;
  car.direction = -1;
  car.changingGear = true;
  car.semiAutomaticGear = true;
  car.fuelInput = 0.8f;
  car.engineRunning = true;
  car.lowBeamHeadLightsOn = true;
  car.highBeamHeadLightsOn = false;
  car.indicatorsOn = IndicatorState::Left;
  ownerObject->transform()->SetPositionAndRotation(Vec3(4, 1, 2), EulerToQuat({0, 45, 0}));
  owner->rigid->SetVelocity(Vec3(1, 2, 3));
  owner->m_MyCarColor = Color(0.2f, 0.4f, 0.6f, 0.3f);

  NetStream wire = Snapshot();
  // The types in order are what other builds of the game read.
  enum { F = 2, I = 1, B = 0, V = 3, Q = 4 };
  std::vector<int> types;
  NetStream probe(wire.bytes());
  while (auto v = probe.ReceiveNext()) types.push_back(static_cast<int>(v->index()));
  EXPECT_EQ(types, (std::vector<int>{F, F, F, F, F, F, F, I, I, B, B, F, B, B, B, I, V, Q, V, V, I}));

  remote->OnSerializeView(wire, {});
  EXPECT_EQ(remote->gasInput, 0.1f);
  EXPECT_EQ(remote->brakeInput, 0.2f);
  EXPECT_EQ(remote->steerInput, -0.3f);
  EXPECT_EQ(remote->handbrakeInput, 0.4f);
  EXPECT_EQ(remote->boostInput, 0.5f);
  EXPECT_EQ(remote->clutchInput, 0.6f);
  EXPECT_EQ(remote->idleInput, 0.7f);
  EXPECT_EQ(remote->gear, 3);
  EXPECT_EQ(remote->direction, -1);
  EXPECT_TRUE(remote->changingGear);
  EXPECT_TRUE(remote->semiAutomaticGear);
  EXPECT_EQ(remote->fuelInput, 0.8f);
  EXPECT_TRUE(remote->engineRunning);
  EXPECT_TRUE(remote->lowBeamHeadLightsOn);
  EXPECT_FALSE(remote->highBeamHeadLightsOn);
  EXPECT_EQ(remote->indicatorsOn, IndicatorState::Left);
  EXPECT_EQ(remote->correctPlayerPos, Vec3(4, 1, 2));
  EXPECT_NEAR(std::abs(glm::dot(remote->correctPlayerRot, EulerToQuat({0, 45, 0}))), 1.0f, 1e-6f);
  EXPECT_EQ(remote->currentVelocity, Vec3(1, 2, 3));
  // The paint travels without alpha and arrives opaque.
  EXPECT_EQ(remote->m_OtherCarColor, Color(0.2f, 0.4f, 0.6f, 1.0f));
  EXPECT_EQ(remote->wheel_id, 4);
  EXPECT_EQ(remote->updateTime, engine.time().time());
  EXPECT_TRUE(remote->hasSnapshot());
}

TEST_F(OnlineCarSyncTest, AValueOfAnotherTypeStopsTheSnapshotThere) {
  NetStream w;
  for (int i = 0; i < 7; ++i) w.SendNext(0.5f);
  w.SendNext(int32_t{2});  // gear
  w.SendNext(1.0f);  // direction should be an integer
  w.SendNext(true);
  remote->updateTime = -1;
  NetStream r(w.bytes());
  remote->OnSerializeView(r, {});
  EXPECT_EQ(remote->idleInput, 0.5f);
  EXPECT_EQ(remote->gear, 2);  // read before the bad value: kept
  EXPECT_EQ(remote->direction, 1);
  EXPECT_FALSE(remote->changingGear);
  EXPECT_EQ(remote->updateTime, -1);
  EXPECT_FALSE(remote->hasSnapshot());
}

TEST_F(OnlineCarSyncTest, TheSnapshotsArriveAtTheSendRate) {
  Speak();
  owner->carController->externalController = true;  // else the keyboard sets the gas each step
  owner->carController->gasInput = 0.75f;
  ownerObject->transform()->SetPosition(Vec3(6, 0, 6));
  Pump(7);  // 0.1 s of frames at 60 a second: one send
  Pump(3);  // and the server's next tick (20 a second) passes it on
  EXPECT_NEAR(remote->gasInput, 0.75f, 0.5f / 255);
  EXPECT_EQ(remote->correctPlayerPos, Vec3(6, 0, 6));
}

TEST_F(OnlineCarSyncTest, ACopyIsPulledPartWayWithinFifteenMetresAndSnappedBeyond) {
  struct Case {
    float distance;
    float expectedX;  // after one physics step of 0.02 s: a tenth of the way, or all of it
  };
  double sent = 0;
  for (Case c : {Case{14.9f, 1.49f}, Case{15.0f, 15.0f}, Case{40.0f, 40.0f}}) {
    remote->transform()->SetPositionAndRotation(Vec3(0, 0, 0), Quat(1, 0, 0, 0));
    sent += 10;  // long after the last state: the copy's buffer starts afresh
    Receive(Vec3(c.distance, 0, 0), EulerToQuat({0, 90, 0}), Vec3(0), sent);
    Step(1, 0.02f);
    EXPECT_NEAR(RemotePosition().x, c.expectedX, 1e-3f) << c.distance;
    float yaw = remote->transform()->eulerAngles().y;
    EXPECT_NEAR(yaw, c.distance < 15.0f ? 9.0f : 90.0f, 0.05f) << c.distance;
  }
}

TEST_F(OnlineCarSyncTest, TheCopyFollowsTheBufferedPosesAndGoesOnBrieflyWhenTheyStop) {
  remote->transform()->SetPosition(Vec3(0));
  // Two states a tenth of a second apart on the owner's clock, driving at 10 m/s along x.
  Receive(Vec3(0), Quat(1, 0, 0, 0), Vec3(10, 0, 0), 50.0);
  Receive(Vec3(1, 0, 0), Quat(1, 0, 0, 0), Vec3(10, 0, 0), 50.1);
  // Now is the second state's arrival, so the copy is drawn a tenth of a second back, at the first.
  Step(1, 0.02f);
  EXPECT_NEAR(RemotePosition().x, 0.0f, 0.01f);
  // Then it moves on: without further states it is carried a quarter of a second past the
  // newest (to 1 + 2.5 m) and held there.
  float furthest = 0;
  for (int i = 0; i < 75; ++i) {
    Step(1, 0.02f);
    furthest = std::max(furthest, RemotePosition().x);
  }
  EXPECT_NEAR(RemotePosition().x, 3.5f, 0.05f);
  EXPECT_LT(furthest, 3.5f + 1e-3f);
}

TEST_F(OnlineCarSyncTest, BeforeTheFirstSnapshotTheCopyStaysWhereItWasMade) {
  Step(5, 0.02f);
  EXPECT_NEAR(glm::distance(RemotePosition(), Vec3(2, 0, 3)), 0.0f, 1e-4f);
  EXPECT_TRUE(remote->carController->externalController);
  EXPECT_FALSE(remote->carController->canControl);
}

TEST_F(OnlineCarSyncTest, TheCopyWearsTheOwnersPaintTheOwnerKeepsItsOwn) {
  Speak();
  owner->m_MyCarColor = Color(0.2f, 0.4f, 0.6f, 0.3f);
  Pump(10);
  Step(1, 0.02f);
  EXPECT_EQ(remote->currentPaintMaterial->color(), Color(0.2f, 0.4f, 0.6f, 1.0f));
  EXPECT_EQ(owner->currentPaintMaterial->color(), Color(0.9f, 0.1f, 0.1f, 0.5f));
  // Each car body has its own paint instance.
  EXPECT_NE(owner->currentPaintMaterial, remote->currentPaintMaterial);
}

TEST_F(OnlineCarSyncTest, TheOwnersMarkerFollowsTheCopyAndGoesWhenTheOwnerLeaves) {
  Step(1, 0.02f);
  GameObject* marker = engine.Find("Anamarker");
  ASSERT_TRUE(marker);  // made at the origin by the first step
  remote->transform()->SetPosition(Vec3(30, 0, -8));
  Step(1, 0.02f);
  EXPECT_NEAR(marker->transform()->position().x, 30.0f, 1e-3f);
  EXPECT_NEAR(marker->transform()->position().z, -8.0f, 1e-3f);

  other.reset();  // Ana closes the game
  Pump();
  EXPECT_FALSE(engine.Find("Anamarker"));
  EXPECT_TRUE(CarsOf(*local).empty());
}

}  // namespace
}  // namespace pl::testing
