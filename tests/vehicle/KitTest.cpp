#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "VehicleFixture.h"
#include "platform/engine/Input.h"
#include "platform/engine/graphics/Camera.h"
#include "platform/vehicle/ChaseCamera.h"
#include "platform/vehicle/MapPanning.h"
#include "platform/vehicle/TrafficVehicle.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleManager.h"
#include "platform/vehicle/WaypointsContainer.h"

namespace pl::testing {
namespace {

using Kit = VehicleFixture;

// The settings every car and camera reads each frame are remembered, but never past a change:
// settings installed again, or another engine with settings of its own.
TEST_F(Kit, TheSettingsReadAreTheOnesInstalledLast) {
  auto first = std::make_shared<VehicleSettings>();
  first->chaseDistance = 7.0f;
  VehicleSettings::Install(engine, first);
  EXPECT_EQ(&VehicleSettings::Of(engine), first.get());
  auto second = std::make_shared<VehicleSettings>();
  second->chaseDistance = 9.0f;
  VehicleSettings::Install(engine, second);
  EXPECT_EQ(VehicleSettings::Of(engine).chaseDistance, 9.0f);

  Engine other;
  auto theirs = std::make_shared<VehicleSettings>();
  VehicleSettings::Install(other, theirs);
  EXPECT_EQ(&VehicleSettings::Of(other), theirs.get());
  EXPECT_EQ(&VehicleSettings::Of(engine), second.get());
  engine.resources().Clear();
  EXPECT_NE(&VehicleSettings::Of(engine), second.get()) << "cleared resources fall back to neutral settings";
}

TEST_F(Kit, ChaseCameraFollowsThePlayersCarAndPicksItUpAgainWhenSwitchedOn) {
  Ground();
  ChaseCamera* chase = ChaseCamera::Create(engine);
  EXPECT_EQ(engine.Find(ChaseCamera::kObjectName), chase->gameObject());
  EXPECT_EQ(ChaseCamera::Find(engine), chase);
  CarController* car = SettledCar();
  chase->SetPlayerCar(car);
  const VehicleSettings& s = VehicleSettings::Of(engine);
  // The offset is in world axes, which is right only while the car keeps facing +z; these tests
  // never steer. It is a lambda because the car moves between the checks.
  auto behind = [&] { return car->transform()->position() + Vec3(0, s.chaseHeight, -s.chaseDistance); };
  // No frame has run since SetPlayerCar, so that call itself must put the camera in place.
  EXPECT_LT(glm::distance(chase->transform()->position(), behind()), 0.01f);

  auto* cam = chase->GetComponent<Camera>();
  cam->enabled = false;
  Vec3 parked = chase->transform()->position();
  car->gasInput = 1.0f;
  Steps(100);
  // Exact equality is meant: with its camera off, the chase object must not move at all while the
  // car drives away for 100 steps.
  EXPECT_EQ(chase->transform()->position(), parked);
  cam->enabled = true;
  // The car is far off by now, so a single frame is enough only if the camera jumps to its place
  // and does not glide there.
  Step(1);
  EXPECT_LT(glm::distance(chase->transform()->position(), behind()), 0.5f);
  EXPECT_GT(glm::dot(chase->transform()->forward(), Vec3(0, 0, 1)), 0.9f);

  // Hiding the object works the same way.
  chase->gameObject()->SetActive(false);
  Steps(100);
  chase->gameObject()->SetActive(true);
  Step(1);
  EXPECT_LT(glm::distance(chase->transform()->position(), behind()), 0.5f);
}

TEST_F(Kit, TrafficReadOutAndManagerCameraFollowTheCar) {
  Ground();
  CarController* car = SettledCar();
  auto* readout = car->gameObject()->AddComponent<TrafficVehicle>();
  GameObject* mgr = engine.CreateObject("VehicleManager");
  auto* manager = mgr->AddComponent<VehicleManager>();
  manager->vehicleCamera = engine.CreateObject("VehicleCamera")->AddComponent<VehicleCamera>();
  manager->Follow(readout);
  EXPECT_EQ(VehicleManager::Find(engine)->FollowedVehicle(), readout);

  EXPECT_EQ(readout->currentGear(), 1);
  EXPECT_TRUE(readout->automaticGear());
  EXPECT_FLOAT_EQ(readout->shiftPower(), 0.0f);  // idling
  car->gasInput = 1.0f;
  Steps(60);
  EXPECT_NEAR(readout->speed(), car->speed(), 1e-4f);
  EXPECT_GT(readout->motorRPM(), setup.minEngineRPM);
  EXPECT_GT(readout->shiftPower(), 0.0f);
  // Shift power is a percentage, so full gas must stay within 0 to 100.
  EXPECT_LE(readout->shiftPower(), 100.0f);
  EXPECT_GT(glm::dot(manager->vehicleCamera->transform()->forward(), Vec3(0, 0, 1)), 0.9f);

  car->gasInput = 0.0f;
  car->brakeInput = 1.0f;
  // The brake first stops the car and then reverses it. The step count is not checked, because the
  // gear would not read 0 if reverse had not been reached.
  StepsUntil(600, [&] { return car->direction < 0 && car->speed() > 2.0f; });
  EXPECT_EQ(readout->currentGear(), 0);  // reverse
}

TEST_F(Kit, MapPanningMovesTheMapWithTheFingerOnlyWhileEnabled) {
  GameObject* plane = engine.CreateObject("MapPlane");
  auto* pan = plane->AddComponent<MapPanning>();
  GameObject* camGo = engine.CreateObject("BigMap");
  camGo->transform()->SetEulerAngles({90, 0, 0});  // straight down, screen up is world +z
  auto* cam = camGo->AddComponent<Camera>();
  cam->orthographic = true;
  cam->orthographicSize = -360.0f;  // one world unit per pixel on a 720 px screen
  pan->mapCamera = cam;
  engine.input().TouchDown(0, {100, 100});
  // This frame records where the finger went down, so that the next move has a point to be
  // measured from.
  Step(1);
  engine.input().TouchMove(0, {150, 80});
  Step(1);
  Vec3 p = camGo->transform()->position();
  // The finger moves 50 px right and 20 px down. The camera goes the opposite way, to x -50 and z
  // +20, which makes the map appear to follow the finger.
  EXPECT_NEAR(p.x, -50.0f, 1e-3f);
  EXPECT_NEAR(p.z, 20.0f, 1e-3f);
  pan->SetEnabled(false);
  engine.input().TouchMove(0, {300, 300});
  Step(1);
  // The finger is still down and moves on, but a disabled panner leaves the camera exactly where
  // it was.
  EXPECT_EQ(camGo->transform()->position(), p);
}

TEST_F(Kit, WaypointContainerListsItsChildrenInOrder) {
  GameObject* ring = engine.CreateObject("AIPoints");
  for (const char* n : {"P0", "P1", "P2"}) engine.CreateObject(n, ring->transform());
  auto* wp = ring->AddComponent<WaypointsContainer>();
  std::vector<Transform*> list = wp->GetWaypoints();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]->gameObject()->name, "P0");
  EXPECT_EQ(list[2]->gameObject()->name, "P2");
  // The list is built from the children at the time of each call, so a destroyed waypoint is
  // missing from the next one. Pointers in the earlier list must not be used for it any more.
  engine.DestroyImmediate(list[1]->gameObject());
  EXPECT_EQ(wp->GetWaypoints().size(), 2u);
}

TEST_F(Kit, SetupRecordsTakeTheNamedMembersAndRefuseWrongTypes) {
  std::string error;
  // Members that the record leaves out come from the setup passed as the base, as the engine
  // torque check shows. The gear count follows from the length of the ratio list, here 2.
  auto tuned = VehicleSetup::FromJson(nlohmann::json::parse(R"({"maxSpeed": 250, "drive": "all", "gearRatios": [3, 2]})"),
                                      setup, &error);
  ASSERT_TRUE(tuned) << error;
  EXPECT_FLOAT_EQ(tuned->maxSpeed, 250.0f);
  EXPECT_EQ(tuned->drive, DriveWheels::All);
  EXPECT_EQ(tuned->gearCount, 2);
  EXPECT_FLOAT_EQ(tuned->engineTorque, setup.engineTorque);
  // In order: text for a number, a vector with too few parts, an unknown drive name, a negative
  // gear ratio, and an array in place of an object. Each must fail and leave a message.
  for (const char* bad : {R"({"mass": "heavy"})", R"({"frontLeft": [1, 2]})", R"({"drive": "sideways"})",
                          R"({"gearRatios": [1, -2]})", R"([1, 2])"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(VehicleSetup::FromJson(nlohmann::json::parse(bad), setup, &error));
    EXPECT_FALSE(error.empty());
  }
  EXPECT_FALSE(VehicleSetup::LoadFile("/nonexistent/setup.json"));
  // Settings are strict as well: a preset number out of range and a preset without its members are
  // both refused.
  EXPECT_FALSE(VehicleSettings::FromJsonText(R"({"behaviorType": 9})"));
  EXPECT_FALSE(VehicleSettings::FromJsonText(R"({"presets": [{}]})"));
}

}  // namespace
}  // namespace pl::testing
