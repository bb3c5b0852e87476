#pragma once

#include <filesystem>
#include <memory>

#include "app/core/GameOptions.h"

namespace pl {

class Engine;
class HttpSystem;
namespace ads {
class TestAdNetwork;
class TestConsent;
}  // namespace ads
namespace services {
class LocalGameServices;
class TestStore;
class LocalNotifications;
}  // namespace services

// The simulator's platform services, made for one run and set on the engine by type.
// Keep it alive until the engine has shut down its objects; see Game::~Game.
class PlatformServices {
 public:
  PlatformServices(Engine& engine, const GameOptions& options, const std::filesystem::path& dataDir);
  ~PlatformServices();
  PlatformServices(const PlatformServices&) = delete;
  PlatformServices& operator=(const PlatformServices&) = delete;

  ads::TestAdNetwork& adNetwork() { return *ad_network_; }
  ads::TestConsent& consent() { return *consent_; }
  services::LocalGameServices& gameServices() { return *game_services_; }
  services::TestStore& shop() { return *shop_; }
  services::LocalNotifications& notifications() { return *notifications_; }

 private:
  Engine& engine_;
  std::unique_ptr<HttpSystem> http_;
  std::unique_ptr<ads::TestAdNetwork> ad_network_;
  std::unique_ptr<ads::TestConsent> consent_;
  std::unique_ptr<services::LocalGameServices> game_services_;
  std::unique_ptr<services::TestStore> shop_;
  std::unique_ptr<services::LocalNotifications> notifications_;
};

// The folder of the files shipped with the game (catalogues, ad settings): --game-data, else
// PITLANE_GAME_DATA, else the source tree's data/ folder this program was built from.
std::filesystem::path ShippedDataDir(const GameOptions& options);

}  // namespace pl
