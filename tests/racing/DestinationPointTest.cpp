/*
 * Exercises DestinationPointManager: a trigger on the map that opens a race dialog, closes it on
 * exit or cancel, and starts the chosen race. The fixture loads a bare map scene, then builds one
 * dialog and a chase camera; Point() wires each point to that same panel, texts and buttons, so
 * what one point leaves behind on them is visible to the next. One test drives a body through the
 * trigger with real physics steps. Others call OnTriggerEnter and OnTriggerExit directly, after a
 * Step() that lets the new point start up first.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "ads/AdsManager.h"
#include "ads/AdsSettings.h"
#include "platform/ads_sdk/TestAdNetwork.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/ChaseCamera.h"
#include "racing/DestinationPointManager.h"
#include "support/SceneFixture.h"

namespace pl::testing {
namespace {

// The source tree, for the shipped data: CTest sets it, a direct run falls back to the build's.
std::string SourceTree() {
  const char* dir = std::getenv("PITLANE_SOURCE_DIR");
  return dir ? dir : PITLANE_SOURCE_DIR_BUILT;
}

// Listed as the first base of the fixture, so the network is built before the scene's engine and
// destroyed after it. The engine is handed a plain pointer to it as a service, and this order
// keeps that pointer valid through teardown.
struct AdNetwork {
  ads::TestAdNetwork network;
};

// A map with a shared race dialog, a chase camera and points built by Point(); the race
// scenes are empty stand-ins.
class DestinationPoints : public AdNetwork, public SceneFixture {
 protected:
  DestinationPoints() {
    // The crate test relies on physics to raise the trigger calls, so the world goes in before any
    // collider or body is made.
    PhysicsWorld::Install(engine);
    for (const char* scene : {"Map", "LoadScreen", "WinterCircuit", "MountainTimeAttack"})
      engine.scenes().Register(scene, [](Engine&) {});
    // The scene load gets a frame to take effect before the dialog and camera are built, so they
    // are made with the map already loaded.
    engine.scenes().LoadScene("Map");
    Step();

    panel = engine.CreateObject("RacePanel");
    title = engine.CreateObject("RaceTitle", panel->transform())->AddComponent<Text>();
    description = engine.CreateObject("RaceDescription", panel->transform())->AddComponent<Text>();
    race = engine.CreateObject("RaceButton", panel->transform())->AddComponent<Button>();
    cancel = engine.CreateObject("CancelButton", panel->transform())->AddComponent<Button>();
    // The dialog starts hidden, so a test that finds it open knows a point opened it.
    panel->SetActive(false);
    chase = ChaseCamera::Create(engine)->gameObject();
    chase->transform()->localPosition = {0, 3, -30};
  }

  // Builds a point whose 8 x 4 x 8 trigger surrounds the given position: at z = 10 it reaches from
  // z = 6 to z = 14. Title and text are derived from the name, so a test can tell which point
  // filled the shared dialog.
  DestinationPointManager* Point(const std::string& name, Vec3 at, const std::string& raceScene) {
    GameObject* go = engine.CreateObject(name);
    go->transform()->localPosition = at;
    auto* trigger = go->AddComponent<BoxCollider>();
    trigger->SetSize({8, 4, 8});
    trigger->SetTrigger(true);
    // The icon child carries the name constant the manager declares for it, and exists before the
    // component is added, so it is there whenever the manager looks for it.
    engine.CreateObject(DestinationPointManager::kMapIconName, go->transform());
    GameObject* sign = engine.CreateObject("Sign", go->transform());
    sign->transform()->localPosition = {0, 6, 0};
    auto* point = go->AddComponent<DestinationPointManager>();
    auto obj = std::make_shared<DestinationPointObj>();
    obj->name = name + " title";
    obj->description = name + " text";
    obj->mapName = raceScene;
    point->destinationPointObj = obj;
    // Every point gets the same panel, texts and buttons. A point must therefore take its handlers
    // off the buttons when it closes, or the next point's dialog would still carry them.
    point->racePanel = panel;
    point->raceTitle = title;
    point->raceDescription = description;
    point->race = race;
    point->cancel = cancel;
    point->raceType = sign;
    return point;
  }

  // A floating box that glides along +z at 10 m/s.
  GameObject* Glider(const std::string& name, Vec3 from) {
    GameObject* go = engine.CreateObject(name);
    go->transform()->localPosition = from;
    go->AddComponent<BoxCollider>();
    auto* body = go->AddComponent<Rigidbody>();
    // Without gravity the box keeps its height and passes through the middle of the trigger
    // instead of dropping below it.
    body->SetUseGravity(false);
    body->SetVelocity({0, 0, 10});
    return go;
  }

  // Runs frames exactly one fixed time step long, so the count translates directly into physics
  // time: 40 frames of 0.02 s are 0.8 s, in which the glider covers 8 m.
  void FixedSteps(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(engine.time().fixedDeltaTime);
  }

  bool DialogOpen() const { return panel->activeSelf(); }

  GameObject* panel = nullptr;
  Text* title = nullptr;
  Text* description = nullptr;
  Button* race = nullptr;
  Button* cancel = nullptr;
  GameObject* chase = nullptr;
};

TEST_F(DestinationPoints, AnyColliderDrivingThroughOpensTheDialogAndLeavingClosesIt) {
  Point("Circuit", {0, 1, 10}, "WinterCircuit");
  Glider("Crate", {0, 1, 0});  // not a car: any collider counts
  FixedSteps(40);  // 0.8 s: well inside
  ASSERT_TRUE(DialogOpen());
  EXPECT_EQ(title->text, "Circuit title");
  EXPECT_EQ(description->text, "Circuit text");
  EXPECT_EQ(race->onClick.runtimeListenerCount(), 1);
  // Another 100 steps bring the total to 2.8 s and the crate to about z = 28, well past the far
  // side of the trigger at z = 14.
  FixedSteps(100);
  EXPECT_FALSE(DialogOpen());
  // Closing must clear both buttons; a handler left on the race button would start this race from
  // another point's dialog.
  EXPECT_EQ(race->onClick.runtimeListenerCount(), 0);
  EXPECT_EQ(cancel->onClick.runtimeListenerCount(), 0);
}

TEST_F(DestinationPoints, EntriesAddHandlersEachTimeAndTheFirstExitOrCancelClosesTheDialog) {
  DestinationPointManager* point = Point("Circuit", {0, 1, 10}, "WinterCircuit");
  Step();
  // The handlers are called with a null collider, so the manager has to work without looking at
  // who entered.
  point->OnTriggerEnter(nullptr);
  point->OnTriggerEnter(nullptr);  // a second collider of the same car
  // Entries are not merged: two enter calls leave two handlers, and the single exit below removes
  // both at once.
  EXPECT_EQ(race->onClick.runtimeListenerCount(), 2);
  point->OnTriggerExit(nullptr);  // the other collider is still inside
  EXPECT_FALSE(DialogOpen());
  EXPECT_EQ(race->onClick.runtimeListenerCount(), 0);

  point->OnTriggerEnter(nullptr);
  cancel->Press();
  EXPECT_FALSE(DialogOpen());
  EXPECT_EQ(race->onClick.runtimeListenerCount(), 0);
  EXPECT_FALSE(race->Press());  // a hidden dialog's button does nothing
  // Nothing but a new enter call opens the dialog again; frames passing after a cancel do not.
  Step(10);
  EXPECT_FALSE(DialogOpen());  // staying inside does not reopen it
  point->OnTriggerEnter(nullptr);
  EXPECT_TRUE(DialogOpen());
}

TEST_F(DestinationPoints, TheSharedDialogStartsTheRaceOfThePointThatOpenedItLast) {
  // Settings and network are registered before the ads manager is first asked for, so both are in
  // place when it starts.
  engine.resources().Add<AdsSettings>(
      "Ads", "AdSettings",
      std::make_shared<AdsSettings>(AdsSettings::Load(SourceTree() + "/data/AdSettings.json")));
  network.SetImmediate(true);
  engine.SetService<ads::AdsSdk>(&network);
  AdsManager* ads = AdsManager::Instance();
  // The banner is put up first so that its disappearance can be traced to the race button.
  ads->RequestBannerTop();
  Step(3);
  ASSERT_TRUE(ads->IsBannerShowing());

  DestinationPointManager* circuit = Point("Circuit", {0, 1, 10}, "WinterCircuit");
  DestinationPointManager* attack = Point("Attack", {40, 1, 10}, "MountainTimeAttack");
  Step();
  // The first point opens and closes before the second opens. If its handler survived, the press
  // below could start WinterCircuit instead of MountainTimeAttack.
  circuit->OnTriggerEnter(nullptr);
  circuit->OnTriggerExit(nullptr);
  attack->OnTriggerEnter(nullptr);
  EXPECT_EQ(title->text, "Attack title");
  ASSERT_TRUE(race->Press());
  EXPECT_FALSE(ads->IsBannerShowing());
  // One frame after the press the loading screen is active; the race scene itself follows within
  // the next second.
  Step();
  EXPECT_EQ(engine.scenes().activeSceneName(), "LoadScreen");
  StepSeconds(1.0f);
  EXPECT_EQ(engine.scenes().activeSceneName(), "MountainTimeAttack");
}

TEST_F(DestinationPoints, TheSignFacesTheChaseCameraAndTheMapIconTurnsWithThePlayerIcon) {
  // The player icon is made before the point's first frame, because the point does not pick up one
  // that appears later.
  GameObject* playerIcon = engine.CreateObject(DestinationPointManager::kPlayerIconName);
  DestinationPointManager* point = Point("Circuit", {0, 1, 10}, "WinterCircuit");
  Step();
  // The camera is moved off every axis, so a sign that kept its original direction or turned about
  // the wrong axis would fail.
  chase->transform()->localPosition = {30, 7, 11};
  playerIcon->transform()->SetRotation(EulerToQuat({90, 135, 0}));
  Step();
  Transform* sign = point->raceType->transform();
  Vec3 toCamera = glm::normalize(chase->transform()->position() - sign->position());
  EXPECT_NEAR(glm::dot(sign->forward(), toCamera), 1.0f, 1e-4f);
  Quat icon = point->mapIcon->rotation();
  // The absolute value is taken because a quaternion and its negation describe the same turn, with
  // a dot product of 1 or -1.
  EXPECT_NEAR(std::abs(glm::dot(icon, playerIcon->transform()->rotation())), 1.0f, 1e-5f);
}

// The player icon is not searched for again after start-up. A late one leaves the reference empty
// and the map icon unturned: the identity rotation has w = 1, or -1 in its negated form.
TEST_F(DestinationPoints, APlayerIconMadeAfterTheMapStartedIsNeverFollowed) {
  DestinationPointManager* point = Point("Circuit", {0, 1, 10}, "WinterCircuit");
  Step();
  GameObject* late = engine.CreateObject(DestinationPointManager::kPlayerIconName);
  late->transform()->SetRotation(EulerToQuat({90, 70, 0}));
  Step(3);
  EXPECT_FALSE(point->playerIcon);
  EXPECT_NEAR(std::abs(point->mapIcon->rotation().w), 1.0f, 1e-6f);
}

}  // namespace
}  // namespace pl::testing
