/*
 * Drives the simulated shop, game services and notifications through a headless engine and checks
 * what the overlay draws over the game. The tests call a service, run frames, then look for text
 * among the recorded GUI commands and at whether the EventSystem is still enabled. Frames must run
 * between a service call and its check, because drawing happens there.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/core/GameOptions.h"
#include "app/core/PlatformServices.h"
#include "app/core/SimulatorOverlay.h"
#include "platform/services/LocalGameServices.h"
#include "platform/services/LocalNotifications.h"
#include "platform/services/TestStore.h"
#include "platform/engine/ui/EventSystem.h"
#include "support/SceneFixture.h"

namespace pl {
namespace {

class SimulatorOverlayTest : public testing::SceneFixture {
 protected:
  SimulatorOverlayTest() {
    // The process id keeps test processes running side by side out of each other's directory.
    dir = std::filesystem::temp_directory_path() / ("pitlane-overlay-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    GameOptions options;
    options.headless = true;
    services = std::make_unique<PlatformServices>(engine, options, dir);
    // A purchase then stays pending until ConfirmPending, which gives the dialog time to be seen.
    services->shop().SetAutoConfirm(false);
    events = engine.CreateObject("EventSystem")->AddComponent<EventSystem>();
    overlay = SimulatorOverlay::Install(engine, *services);
    Step();
  }
  ~SimulatorOverlayTest() override {
    // The engine shuts down while the services given to the overlay still exist, and the directory
    // goes last, once its users are gone.
    engine.Shutdown();
    services.reset();
    std::filesystem::remove_all(dir);
  }
  bool Drew(const std::string& text) {
    auto& rec = static_cast<RecordingGuiBackend&>(engine.guiBackend());
    for (const auto& c : rec.commands())
      if (c.text.find(text) != std::string::npos) return true;
    return false;
  }

  std::filesystem::path dir;
  std::unique_ptr<PlatformServices> services;
  EventSystem* events = nullptr;
  SimulatorOverlay* overlay = nullptr;
};

TEST_F(SimulatorOverlayTest, ModalScreensBlockTheGameControlsUntilAnswered) {
  services->shop().Buy("coins_small");
  Step();
  EXPECT_TRUE(overlay->modal());
  EXPECT_TRUE(Drew("Confirm purchase"));
  EXPECT_FALSE(events->enabled()) << "touches go to the dialog, not the game";
  services->shop().ConfirmPending();
  Step();
  EXPECT_FALSE(overlay->modal());
  EXPECT_TRUE(events->enabled());

  services->gameServices().Authenticate([](bool) {});
  services->gameServices().ShowLeaderboardUI();
  Step();
  EXPECT_TRUE(Drew("Leaderboards"));
  EXPECT_FALSE(events->enabled());
  services->gameServices().CloseScreen();
  Step();
  EXPECT_TRUE(events->enabled());
}

// The game clock is a year past the host's: a day's reminder fires a day after the game's now.
TEST_F(SimulatorOverlayTest, NotificationsFollowTheGameClock) {
  using namespace std::chrono_literals;
  engine.clock().SetFixed(std::chrono::system_clock::now() + 24h * 365);
  services::Notification reminder;
  reminder.id = 1;
  reminder.title = "Daily Bonus";
  reminder.message = "Come back";
  reminder.delay = 24h;
  engine.Service<services::Notifications>()->Schedule(reminder);
  ASSERT_EQ(services->notifications().Pending().size(), 1u);
  // No frame runs after Schedule, so the times can be compared exactly.
  EXPECT_EQ(services->notifications().Pending()[0].fireTime, engine.clock().Now() + 24h);
  // Counted from the host's clock, the reminder would be 364 days overdue here and would already
  // show.
  StepSeconds(1.5f);
  EXPECT_FALSE(Drew("Come back"));
  engine.clock().Advance(24h);
  StepSeconds(1.5f);
  EXPECT_TRUE(Drew("Come back"));
}

}  // namespace
}  // namespace pl
