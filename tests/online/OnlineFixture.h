#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "ads/AdsSettings.h"
#include "platform/ads_sdk/TestAdNetwork.h"
#include "platform/engine/Engine.h"
#include "platform/engine/graphics/MeshRenderer.h"
#include "platform/net/LoopbackNetwork.h"
#include "platform/net/NetworkView.h"
#include "platform/net/RoomClient.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/ChaseCamera.h"
#include "platform/vehicle/VehicleBuilder.h"
#include "platform/vehicle/VehicleSetup.h"
#include "racing/GameUI.h"
#include "racing/online/OnlineCarLook.h"
#include "racing/online/OnlineCarMarker.h"
#include "racing/online/OnlineCarSync.h"
#include "racing/online/OnlineNames.h"
#include "racing/online/OnlineSpawner.h"
#include "server/InMemoryRoomDirectory.h"
#include "server/RoomServer.h"
#include "support/SceneFixture.h"

namespace pl::testing {

inline std::string SourceTree() {
  const char* dir = std::getenv("PITLANE_SOURCE_DIR");
  return dir ? dir : PITLANE_SOURCE_DIR_BUILT;
}

// The SDK and the loopback network come first so that they outlive the engine.
struct OnlineServices {
  ads::TestAdNetwork ads;
  LoopbackNetwork net;
  InMemoryRoomDirectory directory{5};
  RoomServer server{net.server(), directory};
};

// The online map's pieces without its content: a test car and its networked twin
// "NetworkedVehicles/TestCar" (a body tagged "ColorBody" painted with "Paint"), the chase
// camera, the driving canvas with the map HUD and the spawner, and a room server on loopback.
// `local` is this game's room client (the engine's service); `other` plays another game in
// the same engine.
class OnlineFixture : public OnlineServices, public SceneFixture {
 protected:
  OnlineFixture() {
    // The server ticks on the frames' clock, so a test sees ticks as frames go by.
    server.clock = [this] { return engine.time().realtimeSinceStartup(); };
    ads.SetImmediate(true);
    engine.SetService<ads::AdsSdk>(&ads);
    engine.resources().Add<AdsSettings>(
        "Ads", "AdSettings",
        std::make_shared<AdsSettings>(AdsSettings::Load(SourceTree() + "/data/AdSettings.json")));
    setup = VehicleSetup::LoadFile(SourceTree() + "/data/vehicle/default_setup.json").value_or(VehicleSetup{});
    engine.RegisterPrefab("TestCar", [this](Engine& e) {
      CarController* car = VehicleBuilder::Build(e, "TestCar", setup);
      GameObject* body = e.CreateObject("Body", car->transform());
      body->tag = "ColorBody";
      body->AddComponent<MeshRenderer>()->sharedMaterials = {std::make_shared<Material>("Paint", Color(1, 1, 1, 1))};
      return car->gameObject();
    });
    engine.RegisterPrefab(std::string(online::kNetworkedVehicles) + "/TestCar", [](Engine& e) {
      GameObject* go = e.Instantiate("TestCar");
      if (!go) return go;
      go->AddComponent<OnlineCarSync>();
      go->AddComponent<OnlineCarLook>();
      go->AddComponent<OnlineCarMarker>();
      return go;
    });
    engine.RegisterPrefab("PlayerIcon", [](Engine& e) {
      GameObject* icon = e.CreateObject("PlayerIcon");
      icon->AddComponent<MeshRenderer>()->sharedMaterials = {std::make_shared<Material>("Icon", Color(1, 1, 1, 1))};
      return icon;
    });
    local = std::make_unique<RoomClient>(engine, net.CreateClient());
    RoomSettings elsewhere;
    elsewhere.leaveRoomOnSceneLoad = false;  // its game does not load this engine's scenes
    other = std::make_unique<RoomClient>(engine, net.CreateClient(), elsewhere);
    engine.SetService<RoomClient>(local.get());
  }
  ~OnlineFixture() override {
    local.reset();
    other.reset();
  }

  // The driving screen: chase camera, map plane, the canvas with GameUI and OnlineSpawner.
  void BuildDrivingScreen(Vec3 spawnAt = Vec3(10, 0, 5), float headingDegrees = 90.0f) {
    engine.BeginBatch();
    ChaseCamera::Create(engine);
    GameObject* plane = engine.CreateObject("MapPlane");
    GameObject* point = engine.CreateObject("SpawnPoint");
    point->transform()->SetPositionAndRotation(spawnAt, EulerToQuat({0, headingDegrees, 0}));
    GameObject* canvas = engine.CreateObject(online::kDrivingCanvas);
    hud = canvas->AddComponent<GameUI>();
    hud->mapUI.mapPlane = plane->transform();
    spawner = canvas->AddComponent<OnlineSpawner>();
    spawner->selectableVehicles = {Prefab{"TestCar"}};
    spawner->spawnPoint = point->transform();
    engine.EndBatch();
  }

  void Pump(int rounds = 4) {
    for (int i = 0; i < rounds; ++i) {
      Step();
      server.Poll();
    }
  }
  // Connects `c` as `name` and joins the level room, creating "1500" when there is none.
  void Enter(RoomClient& c, const std::string& name) {
    c.SetNickName(name);
    c.ConnectUsingSettings(online::kGameVersion);
    Pump();
    RoomProperties level{{online::kLevelIndexProperty, int32_t{online::kLevelIndex}}};
    c.JoinRandomRoom(level, online::kMaxPlayersPerRoom);
    Pump();
    if (c.inRoom()) return;
    RoomOptions o;
    o.maxPlayers = online::kMaxPlayersPerRoom;
    o.customRoomProperties = level;
    o.customRoomPropertiesForLobby = {online::kLevelIndexProperty};
    c.CreateRoom("1500", o);
    Pump();
  }
  // The networked cars that client `c` holds.
  std::vector<OnlineCarSync*> CarsOf(const RoomClient& c) const {
    std::vector<OnlineCarSync*> out;
    for (OnlineCarSync* s : engine.FindObjectsOfType<OnlineCarSync>())
      if (auto* v = s->GetComponent<NetworkView>(); v && v->client() == &c) out.push_back(s);
    return out;
  }

  VehicleSetup setup;
  std::unique_ptr<RoomClient> local;
  std::unique_ptr<RoomClient> other;
  GameUI* hud = nullptr;
  OnlineSpawner* spawner = nullptr;
};

}  // namespace pl::testing
