#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace pl {

// Any thread may post; the frame loop runs the actions on the main thread, in posting order.
class MainThreadQueue {
 public:
  void Post(std::function<void()> action);
  // Runs what was posted before the call; actions posted while draining wait for the next frame.
  void Drain();
  size_t pending() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> actions_;
};

}  // namespace pl
