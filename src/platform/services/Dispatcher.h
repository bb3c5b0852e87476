#pragma once

#include <functional>

namespace pl::services {

// Runs a service's callback where the caller wants it; the game passes the engine's
// main-thread post. An empty dispatcher runs the callback at once, inside the call.
using Dispatcher = std::function<void(std::function<void()>)>;

inline void Dispatch(const Dispatcher& dispatcher, std::function<void()> action) {
  if (dispatcher) {
    dispatcher(std::move(action));
  } else {
    action();
  }
}

}  // namespace pl::services
