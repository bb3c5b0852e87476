#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace pl::ads::detail {

// One worker thread that runs posted actions when their delay has passed, in due order
// (actions due at the same time run in the order posted). The thread starts with the first
// post, so a scheduler that is never used costs nothing.
class EventScheduler {
 public:
  EventScheduler();
  // Stops the worker; pending actions are dropped.
  ~EventScheduler();
  EventScheduler(const EventScheduler&) = delete;
  EventScheduler& operator=(const EventScheduler&) = delete;

  void Post(std::chrono::milliseconds delay, std::function<void()> action);
  // Joins the worker (detaches it when called from the worker itself); later posts are dropped.
  void Stop();
  // Waits until no action is pending or running; false on time-out.
  bool WaitIdle(std::chrono::milliseconds timeout);

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

}  // namespace pl::ads::detail
