#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace pl {

class Coroutine;

// What a suspended routine waits for; the scheduler checks it in the matching frame phase.
struct CoroutineWait {
  enum class Kind { None, NextFrame, Seconds, RealSeconds, FixedUpdate, Until, Child };
  Kind kind = Kind::None;
  double until = 0.0;
  std::function<bool()> predicate;
};

struct CoroutinePromise {
  CoroutineWait wait;
  std::coroutine_handle<CoroutinePromise> child;
  bool failed = false;

  Coroutine get_return_object();
  std::suspend_always initial_suspend() noexcept { return {}; }
  std::suspend_always final_suspend() noexcept { return {}; }
  void return_void() {}
  void unhandled_exception();
};

// A behaviour's routine (`Coroutine Blink() { ...; co_await WaitForSeconds{1.5f}; ... }`).
// Start it with Behaviour::StartCoroutine; it runs at once up to its first wait.
// `co_await Other()` runs a nested routine to its end before going on.
class Coroutine {
 public:
  using promise_type = CoroutinePromise;
  using Handle = std::coroutine_handle<CoroutinePromise>;

  Coroutine() = default;
  explicit Coroutine(Handle h) : handle_(h) {}
  Coroutine(Coroutine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Coroutine& operator=(Coroutine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Coroutine(const Coroutine&) = delete;
  Coroutine& operator=(const Coroutine&) = delete;
  ~Coroutine() {
    if (handle_) handle_.destroy();
  }

  Handle release() { return std::exchange(handle_, {}); }
  bool valid() const { return static_cast<bool>(handle_); }

  // Awaiting a routine from another one nests it.
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<CoroutinePromise> parent) noexcept {
    parent.promise().child = release();
    parent.promise().wait.kind = CoroutineWait::Kind::Child;
  }
  void await_resume() const noexcept {}

 private:
  Handle handle_;
};

inline Coroutine CoroutinePromise::get_return_object() {
  return Coroutine(std::coroutine_handle<CoroutinePromise>::from_promise(*this));
}

namespace detail {
double GameTimeNow();
double RealTimeNow();
}  // namespace detail

template <typename Derived>
struct WaitBase {
  bool await_ready() const noexcept { return false; }
  void await_resume() const noexcept {}
};

// Waits game time (scaled by the time scale; time scale 0 waits forever).
struct WaitForSeconds : WaitBase<WaitForSeconds> {
  float seconds;
  explicit WaitForSeconds(float s) : seconds(s) {}
  void await_suspend(std::coroutine_handle<CoroutinePromise> h) const {
    h.promise().wait = {CoroutineWait::Kind::Seconds, detail::GameTimeNow() + seconds, {}};
  }
};

// Waits real time, unaffected by the time scale.
struct WaitForSecondsRealtime : WaitBase<WaitForSecondsRealtime> {
  float seconds;
  explicit WaitForSecondsRealtime(float s) : seconds(s) {}
  void await_suspend(std::coroutine_handle<CoroutinePromise> h) const {
    h.promise().wait = {CoroutineWait::Kind::RealSeconds, detail::RealTimeNow() + seconds, {}};
  }
};

// Resumes in the next frame's coroutine phase, after Update.
struct NextFrame : WaitBase<NextFrame> {
  void await_suspend(std::coroutine_handle<CoroutinePromise> h) const {
    h.promise().wait = {CoroutineWait::Kind::NextFrame, 0.0, {}};
  }
};

// Resumes after the next physics step.
struct WaitForFixedUpdate : WaitBase<WaitForFixedUpdate> {
  void await_suspend(std::coroutine_handle<CoroutinePromise> h) const {
    h.promise().wait = {CoroutineWait::Kind::FixedUpdate, 0.0, {}};
  }
};

// Resumes in the first coroutine phase in which the predicate holds (checked once per frame).
struct WaitUntil {
  std::function<bool()> predicate;
  explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
  bool await_ready() const { return predicate(); }
  void await_suspend(std::coroutine_handle<CoroutinePromise> h) {
    h.promise().wait = {CoroutineWait::Kind::Until, 0.0, std::move(predicate)};
  }
  void await_resume() const noexcept {}
};

struct WaitWhile : WaitUntil {
  explicit WaitWhile(std::function<bool()> p)
      : WaitUntil([q = std::move(p)] { return !q(); }) {}
};

// Identifies a started routine for StopCoroutine; 0 is "none".
using CoroutineId = uint64_t;

}  // namespace pl
