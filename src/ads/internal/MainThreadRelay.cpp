#include "ads/internal/MainThreadRelay.h"

#include "platform/engine/MainThreadQueue.h"

namespace pl::ads_detail {

void MainThreadRelay::Post(std::function<void()> action) {
  // Held across the post so Close cannot return while a post into the queue is under way.
  std::lock_guard lock(mutex_);
  if (queue_) queue_->Post(std::move(action));
}

void MainThreadRelay::Close() {
  std::lock_guard lock(mutex_);
  queue_ = nullptr;
}

}  // namespace pl::ads_detail
