#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace pl::ads {

// A multicast event: every added handler is called on each Emit, in the order added.
// Thread-safe; handlers run on the emitting thread, outside the lock, so a handler may
// add or remove handlers (the change applies from the next Emit).
template <typename... Args>
class AdEvent {
 public:
  using Handler = std::function<void(const Args&...)>;

  AdEvent() = default;
  AdEvent(const AdEvent&) = delete;
  AdEvent& operator=(const AdEvent&) = delete;

  // Returns an id for Remove.
  int Add(Handler handler) {
    std::lock_guard lock(mutex_);
    int id = next_id_++;
    handlers_.emplace_back(id, std::move(handler));
    return id;
  }

  void Remove(int id) {
    std::lock_guard lock(mutex_);
    std::erase_if(handlers_, [id](const auto& entry) { return entry.first == id; });
  }

  void Clear() {
    std::lock_guard lock(mutex_);
    handlers_.clear();
  }

  std::size_t Count() const {
    std::lock_guard lock(mutex_);
    return handlers_.size();
  }

  void Emit(const Args&... args) const {
    std::vector<std::pair<int, Handler>> copy;
    {
      std::lock_guard lock(mutex_);
      copy = handlers_;
    }
    for (auto& [id, handler] : copy) {
      if (handler) handler(args...);
    }
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<int, Handler>> handlers_;
  int next_id_ = 1;
};

}  // namespace pl::ads
