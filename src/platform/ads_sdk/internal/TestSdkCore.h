#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <utility>

#include "platform/ads_sdk/internal/EventScheduler.h"

namespace pl::ads::detail {

// What the test ad network and the test consent SDK share with the objects they hand out: a
// configuration of type ConfigT (with its `latencyMs`), a presenter of type PresenterT, both
// under one lock, and their answers posted after a delay on a worker or at once.
template <typename ConfigT, typename PresenterT>
class TestSdkCore {
 public:
  ConfigT Config() const { return Read(config_); }
  void Edit(const std::function<void(ConfigT&)>& edit) {
    std::lock_guard lock(mutex_);
    edit(config_);
  }

  bool Immediate() const { return immediate_; }
  void SetImmediate(bool immediate) { immediate_ = immediate; }
  // Runs the action after the delay on the worker, or at once in immediate mode.
  void Post(std::chrono::milliseconds delay, std::function<void()> action) {
    if (immediate_) {
      action();
    } else {
      scheduler_.Post(delay, std::move(action));
    }
  }
  std::chrono::milliseconds Latency() const {
    std::lock_guard lock(mutex_);
    return std::chrono::milliseconds(std::max(0, config_.latencyMs));
  }
  void PostAfterLatency(std::function<void()> action) { Post(Latency(), std::move(action)); }
  void Stop() { scheduler_.Stop(); }
  bool WaitIdle(std::chrono::milliseconds timeout) { return scheduler_.WaitIdle(timeout); }

  PresenterT Presenter() const { return Read(presenter_); }
  void SetPresenter(PresenterT presenter) { Write(presenter_, std::move(presenter)); }

 protected:
  // A copy of `field` read under the lock.
  template <typename T>
  T Read(const T& field) const {
    std::lock_guard lock(mutex_);
    return field;
  }
  template <typename T>
  void Write(T& field, T value) {
    std::lock_guard lock(mutex_);
    field = std::move(value);
  }

  mutable std::mutex mutex_;
  ConfigT config_;

 private:
  PresenterT presenter_;
  std::atomic<bool> immediate_{false};
  EventScheduler scheduler_;
};

}  // namespace pl::ads::detail
