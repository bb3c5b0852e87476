#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <type_traits>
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

struct WaitUntil;
struct CoroutinePromise;

// Takes a WaitUntil's predicate into the promise before anything else touches the awaiter.
struct UntilAwaiter {
  CoroutinePromise* promise;
  bool await_ready() const;
  void await_suspend(std::coroutine_handle<CoroutinePromise>) const;
  void await_resume() const;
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

  // GCC 12 may destroy a co_await temporary twice; moving the predicate out at once leaves
  // only empty objects behind for it.
  UntilAwaiter await_transform(WaitUntil&& w);
  template <typename A>
  A&& await_transform(A&& a) noexcept {
    return std::forward<A>(a);
  }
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
// GCC 12 destroys a lambda temporary inside a co_await twice, so a predicate that owns
// captures (a shared_ptr, a string) must be named first: `auto ready = [p] {...};
// co_await WaitUntil{ready};`. Lambdas capturing only references or `this` may be written inline.
struct WaitUntil {
  std::function<bool()> predicate;
  template <typename F>
    requires(!std::is_base_of_v<WaitUntil, std::decay_t<F>>)
  explicit WaitUntil(F&& p) : predicate(std::forward<F>(p)) {
    static_assert(std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::decay_t<F>> ||
                      std::is_same_v<std::decay_t<F>, std::function<bool()>>,
                  "name this predicate before co_await WaitUntil{...}: GCC 12 frees its captures twice");
  }
  bool await_ready() const { return predicate(); }
  void await_suspend(std::coroutine_handle<CoroutinePromise> h) {
    h.promise().wait = {CoroutineWait::Kind::Until, 0.0, std::move(predicate)};
  }
  void await_resume() const noexcept {}
};

inline UntilAwaiter CoroutinePromise::await_transform(WaitUntil&& w) {
  wait.predicate = std::move(w.predicate);
  return UntilAwaiter{this};
}
inline bool UntilAwaiter::await_ready() const { return promise->wait.predicate && promise->wait.predicate(); }
inline void UntilAwaiter::await_suspend(std::coroutine_handle<CoroutinePromise>) const {
  promise->wait.kind = CoroutineWait::Kind::Until;
}
inline void UntilAwaiter::await_resume() const { promise->wait = {}; }

// Resumes once the predicate no longer holds; the same naming rule as WaitUntil applies.
struct WaitWhile : WaitUntil {
  template <typename F>
    requires(!std::is_base_of_v<WaitUntil, std::decay_t<F>>)
  explicit WaitWhile(F&& p) : WaitUntil(Negate(std::forward<F>(p))) {}

 private:
  template <typename F>
  static auto Negate(F&& p) {
    std::function<bool()> inner(std::forward<F>(p));
    auto negated = [inner] { return !inner(); };
    return std::function<bool()>(negated);
  }
};

// Identifies a started routine for StopCoroutine; 0 is "none".
using CoroutineId = uint64_t;

}  // namespace pl
