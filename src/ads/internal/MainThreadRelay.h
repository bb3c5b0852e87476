#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/engine/Ref.h"

namespace pl {
class MainThreadQueue;
}

namespace pl::ads_detail {

// Hands SDK events from any thread to the engine's main-thread queue. Closed when its owner
// goes away, so an answer arriving after that is dropped instead of reaching a freed queue.
class MainThreadRelay {
 public:
  explicit MainThreadRelay(MainThreadQueue& queue) : queue_(&queue) {}

  // Thread-safe; does nothing once closed.
  void Post(std::function<void()> action);
  void Close();

 private:
  std::mutex mutex_;
  MainThreadQueue* queue_;
};

// A copyable carrier that SDK callbacks capture: calling it from any thread runs fn(owner) on
// the main thread at a later frame, if the owner still lives then.
template <typename T>
struct RelayHop {
  std::shared_ptr<MainThreadRelay> relay;
  Ref<T> self;

  template <typename F>
  void operator()(F fn) const {
    relay->Post([self = self, fn = std::move(fn)]() mutable {
      if (T* owner = self.get()) fn(*owner);
    });
  }
};

}  // namespace pl::ads_detail
