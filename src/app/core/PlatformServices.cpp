#include "app/core/PlatformServices.h"

#include "app/core/Game.h"

#include <cstdlib>

#include "platform/ads_sdk/TestAdNetwork.h"
#include "platform/ads_sdk/TestConsent.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/WallClock.h"
#include "platform/http/HttpSystem.h"
#include "platform/net/RoomClient.h"
#include "platform/net/RoomSettings.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/vehicle/VehicleSettings.h"
#include "platform/services/LocalGameServices.h"
#include "platform/services/LocalNotifications.h"
#include "platform/services/TestStore.h"

namespace pl {

std::filesystem::path ShippedDataDir(const GameOptions& options) {
  if (!options.gameData.empty()) return options.gameData;
  if (const char* env = std::getenv("PITLANE_GAME_DATA"); env && *env) return env;
  return PITLANE_SOURCE_DATA_DIR;
}

PlatformServices::PlatformServices(Engine& engine, const GameOptions& options, const std::filesystem::path& dataDir)
    : engine_(engine) {
  std::filesystem::path shipped = ShippedDataDir(options);
  // Platform callbacks reach the game through the main-thread queue, as the phone's do.
  services::Dispatcher post = [&engine](std::function<void()> fn) { engine.mainThread().Post(std::move(fn)); };

  http_ = std::make_unique<HttpSystem>(engine);

  PhysicsWorld::Install(engine);
  auto vehicle = VehicleSettings::LoadFile(shipped / "vehicle" / "settings.json");
  if (!vehicle) Log::Warning("Vehicle settings could not be read from the game data; using the built-in ones");
  VehicleSettings::Install(engine, std::make_shared<VehicleSettings>(vehicle.value_or(VehicleSettings{})));

  std::filesystem::path adConfig = options.adNetwork.empty() ? shipped / "ad-network.json" : options.adNetwork;
  ad_network_ = std::make_unique<ads::TestAdNetwork>(adConfig);
  consent_ = std::make_unique<ads::TestConsent>(adConfig);
  // Headless and scripted runs answer at once, so they repeat exactly; a player at the window
  // gets the network's latency and the overlay's screens.
  bool immediate = options.headless || !options.script.empty() || !DisplayAvailable();
  ad_network_->SetImmediate(immediate);
  consent_->SetImmediate(immediate);
  engine.SetService<ads::AdsSdk>(ad_network_.get());
  engine.SetService<ads::ConsentSdk>(consent_.get());

  // The online map's room client; the option was checked when the command line was read.
  RoomClient::Install(engine, options.roomServer.empty() ? RoomSettings::FromEnvironment()
                                                         : RoomSettings::Parse(options.roomServer).value());

  game_services_ = std::make_unique<services::LocalGameServices>(dataDir, post);
  game_services_->Activate();
  engine.SetService<services::GameServices>(game_services_.get());

  shop_ = std::make_unique<services::TestStore>(shipped / "products.json", dataDir, post);
  shop_->SetAutoConfirm(immediate);
  engine.SetService<services::Purchases>(shop_.get());

  // Fire times follow the game's clock, which scripts and tests move, as the due check does.
  notifications_ = std::make_unique<services::LocalNotifications>(dataDir, [&engine] { return engine.clock().Now(); });
  engine.SetService<services::Notifications>(notifications_.get());
}

PlatformServices::~PlatformServices() {
  engine_.SetService<ads::AdsSdk>(nullptr);
  engine_.SetService<ads::ConsentSdk>(nullptr);
  engine_.SetService<services::GameServices>(nullptr);
  engine_.SetService<services::Purchases>(nullptr);
  engine_.SetService<services::Notifications>(nullptr);
}

}  // namespace pl
