/*
 * Collects callbacks under a mutex and swaps the whole batch out before running it, so an action
 * can itself call Post without deadlock.
 */
#include "platform/engine/MainThreadQueue.h"

namespace pl {

void MainThreadQueue::Post(std::function<void()> action) {
  std::lock_guard lock(mutex_);
  actions_.push_back(std::move(action));
}

void MainThreadQueue::Drain() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(actions_);
  }
  for (auto& action : batch) action();
}

size_t MainThreadQueue::pending() const {
  std::lock_guard lock(mutex_);
  return actions_.size();
}

}  // namespace pl
