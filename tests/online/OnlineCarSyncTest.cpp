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
    ownerLook = ownerObject->GetComponent<OnlineCarLook>();
    remoteLook = remote->GetComponent<OnlineCarLook>();
  }

  // The owner's state as it goes on the wire when it is not packed.
  std::vector<uint8_t> Wire() { return GatherCarState(*ownerObject).value().ToStream(); }
  // Hands the copy what arrived, as the room client does.
  void Arrive(const std::vector<uint8_t>& wire, const NetMessageInfo& info = {}) {
    auto car = CarSnapshot::FromStream(wire);
    ASSERT_TRUE(car);
    DeliverCarState(*remote->gameObject(), *car, info);
  }
  Vec3 RemotePosition() { return remote->transform()->position(); }
  // The owner's car at that pose, its state received now as sent at `sentTime` on its clock.
  void Receive(Vec3 position, Quat rotation, Vec3 velocity, double sentTime) {
    ownerObject->transform()->SetPositionAndRotation(position, rotation);
    owner->rigid->SetVelocity(velocity);
    NetMessageInfo info;
    info.stamped = true;
    info.sentTime = sentTime;
    Arrive(Wire(), info);
  }
  void Speak() { ownerObject->SetActive(true); }

  GameObject* ownerObject = nullptr;
  OnlineCarSync* owner = nullptr;
  OnlineCarSync* remote = nullptr;
  OnlineCarLook* ownerLook = nullptr;
  OnlineCarLook* remoteLook = nullptr;
};

TEST_F(OnlineCarSyncTest, EachCopyKnowsWhoseItIsFromTheStart) {
  EXPECT_TRUE(owner->isMine());
  EXPECT_FALSE(remote->isMine());
  EXPECT_TRUE(owner->carController->canControl);
  EXPECT_FALSE(remote->carController->canControl);
  // Named after the view so each copy's name is its own.
  EXPECT_EQ(ownerObject->name, "TestCar(Clone)1001");
  EXPECT_EQ(remote->gameObject()->name, "TestCar(Clone)1001");
  EXPECT_EQ(ownerLook->ownWheelSet, 4);
  EXPECT_EQ(ownerLook->currentPaintMaterial->color(), Color(0.9f, 0.1f, 0.1f, 0.5f));
  EXPECT_EQ(ownerObject->GetComponent<OnlineCarMarker>()->hud.get(), hud);
}

TEST_F(OnlineCarSyncTest, TheOwnersCarArrivesOnTheCopyAsTwentyOneTypedValuesInTheirFixedOrder) {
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
  ownerLook->ownPaint = Color(0.2f, 0.4f, 0.6f, 0.3f);

  std::vector<uint8_t> wire = Wire();
  // The types in order are what other builds of the game read.
  enum { F = 2, I = 1, B = 0, V = 3, Q = 4 };
  std::vector<int> types;
  NetStream probe(wire);
  while (auto v = probe.ReceiveNext()) types.push_back(static_cast<int>(v->index()));
  EXPECT_EQ(types, (std::vector<int>{F, F, F, F, F, F, F, I, I, B, B, F, B, B, B, I, V, Q, V, V, I}));

  Arrive(wire);
  EXPECT_EQ(remote->updateTime, engine.time().time());
  EXPECT_TRUE(remote->hasSnapshot());
  Step(1, 0.02f);
  const CarController& copy = *remote->carController;
  EXPECT_EQ(copy.gasInput, 0.1f);
  EXPECT_EQ(copy.brakeInput, 0.2f);
  EXPECT_EQ(copy.steerInput, -0.3f);
  EXPECT_EQ(copy.handbrakeInput, 0.4f);
  EXPECT_EQ(copy.boostInput, 0.5f);
  EXPECT_EQ(copy.clutchInput, 0.6f);
  EXPECT_EQ(copy.idleInput, 0.7f);
  EXPECT_EQ(copy.currentGear, 3);
  EXPECT_EQ(copy.direction, -1);
  EXPECT_TRUE(copy.changingGear);
  EXPECT_TRUE(copy.semiAutomaticGear);
  EXPECT_EQ(copy.fuelInput, 0.8f);
  EXPECT_TRUE(copy.engineRunning);
  EXPECT_TRUE(copy.lowBeamHeadLightsOn);
  EXPECT_FALSE(copy.highBeamHeadLightsOn);
  EXPECT_EQ(copy.indicatorsOn, IndicatorState::Left);
  EXPECT_EQ(remote->received().position, Vec3(4, 1, 2));
  EXPECT_NEAR(std::abs(glm::dot(remote->received().rotation, EulerToQuat({0, 45, 0}))), 1.0f, 1e-6f);
  EXPECT_EQ(remote->received().velocity, Vec3(1, 2, 3));
  // The paint travels without alpha and arrives opaque.
  EXPECT_EQ(remoteLook->receivedPaint, Color(0.2f, 0.4f, 0.6f, 1.0f));
  EXPECT_EQ(remoteLook->currentPaintMaterial->color(), Color(0.2f, 0.4f, 0.6f, 1.0f));
  EXPECT_EQ(remoteLook->receivedWheelSet, 4);
}

TEST_F(OnlineCarSyncTest, TheSnapshotsArriveAtTheSendRate) {
  Speak();
  owner->carController->externalController = true;  // else the keyboard sets the gas each step
  owner->carController->gasInput = 0.75f;
  ownerObject->transform()->SetPosition(Vec3(6, 0, 6));
  Pump(7);  // 0.1 s of frames at 60 a second: one send
  Pump(3);  // and the server's next tick (20 a second) passes it on
  EXPECT_NEAR(remote->received().gas, 0.75f, 0.5f / 255);
  EXPECT_EQ(remote->received().position, Vec3(6, 0, 6));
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
  ownerLook->ownPaint = Color(0.2f, 0.4f, 0.6f, 0.3f);
  Pump(10);
  Step(1, 0.02f);
  EXPECT_EQ(remoteLook->currentPaintMaterial->color(), Color(0.2f, 0.4f, 0.6f, 1.0f));
  EXPECT_EQ(ownerLook->currentPaintMaterial->color(), Color(0.9f, 0.1f, 0.1f, 0.5f));
  // Each car body has its own paint instance.
  EXPECT_NE(ownerLook->currentPaintMaterial, remoteLook->currentPaintMaterial);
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
