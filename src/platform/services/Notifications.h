#pragma once

#include <vector>

#include "platform/services/Notification.h"

namespace pl::services {

// Local notifications that fire after a delay, also when the game is not running.
// Called on the main thread.
class Notifications {
 public:
  Notifications() = default;
  Notifications(const Notifications&) = delete;
  Notifications& operator=(const Notifications&) = delete;
  virtual ~Notifications() = default;

  // Fires `notification` its delay after now.
  virtual void Schedule(const Notification& notification) = 0;
  // The notifications that have not fired yet, soonest first.
  virtual std::vector<Notification> Pending() const = 0;
};

}  // namespace pl::services
