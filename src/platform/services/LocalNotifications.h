#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <vector>

#include "platform/services/JsonFile.h"
#include "platform/services/Notifications.h"

namespace pl::services {

// Notifications of the simulator: kept in "notifications.json" in the data folder, and shown
// by the window when Due hands them over while the game runs.
class LocalNotifications : public Notifications {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  // `clock` gives the moment of scheduling; the game passes the engine's wall clock.
  explicit LocalNotifications(const std::filesystem::path& dataDir, Clock clock = {});

  void Schedule(const Notification& notification) override;
  std::vector<Notification> Pending() const override { return pending_; }

  // Takes the notifications whose fire time is at or before `now` out of the pending ones and
  // returns them, soonest first, so each is shown once.
  std::vector<Notification> Due(std::chrono::system_clock::time_point now);

 private:
  void Load();
  void Save();

  JsonFile file_;
  Clock clock_;
  std::vector<Notification> pending_;  // soonest first
};

}  // namespace pl::services
