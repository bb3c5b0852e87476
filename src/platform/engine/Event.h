#pragma once

#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Ref.h"

namespace pl {

class GameObject;

// A listener set at design time by a scene builder: call `op` on `target`'s behaviours,
// with `arg` when given, otherwise with the event's own value.
struct PersistentCall {
  Ref<GameObject> target;
  std::string op;
  std::optional<std::string> arg;
};

// Calls a persistent listener; a missing target or operation is ignored, as a message would be.
void InvokePersistent(const PersistentCall& call, const std::optional<std::string>& eventArg);

template <typename T>
std::optional<std::string> EventArgText(const T& v) {
  if constexpr (std::is_same_v<T, std::string>) return v;
  else if constexpr (std::is_same_v<T, bool>) return std::string(v ? "true" : "false");
  else {
    std::ostringstream s;
    s << v;
    return s.str();
  }
}

// An event of a control: design-time listeners first, then run-time ones.
// RemoveAllListeners drops only the run-time listeners.
template <typename... A>
class Event {
 public:
  std::vector<PersistentCall> persistent;

  int AddListener(std::function<void(A...)> fn) {
    int id = next_id_++;
    runtime_.emplace_back(id, std::move(fn));
    return id;
  }
  void RemoveListener(int id) {
    std::erase_if(runtime_, [id](const auto& p) { return p.first == id; });
  }
  void RemoveAllListeners() { runtime_.clear(); }
  int runtimeListenerCount() const { return static_cast<int>(runtime_.size()); }
  void AddPersistent(GameObject* target, std::string op, std::optional<std::string> arg = std::nullopt) {
    persistent.push_back({Ref<GameObject>(target), std::move(op), std::move(arg)});
  }

  void Invoke(A... args) {
    std::optional<std::string> text;
    if constexpr (sizeof...(A) == 1) text = EventArgText(args...);
    auto calls = persistent;
    for (const auto& c : calls) InvokePersistent(c, text);
    auto listeners = runtime_;
    for (auto& [id, fn] : listeners) fn(args...);
  }

 private:
  std::vector<std::pair<int, std::function<void(A...)>>> runtime_;
  int next_id_ = 1;
};

}  // namespace pl
