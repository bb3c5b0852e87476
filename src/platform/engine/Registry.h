#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <variant>

namespace pl {

class Behaviour;

// What a bound operation returns to the automation interface.
using OpValue = std::variant<std::monostate, bool, int, float, std::string>;

// Operations bound to controls and named messages, registered by name per behaviour type.
// A behaviour type registers its operations in `static void Bind(Registry&)`, which runs the
// first time the type is attached to an object.
class Registry {
 public:
  using Call = std::function<OpValue(Behaviour&, const std::optional<std::string>& arg)>;

  template <typename T, typename R, typename... A>
  void Bind(const std::string& op, R (T::*fn)(A...));

  // Calls `op` on the behaviour if its type has it; false when it has not or the argument is unusable.
  bool Invoke(Behaviour& target, const std::string& op, const std::optional<std::string>& arg,
              OpValue* result = nullptr) const;
  bool Has(const Behaviour& target, const std::string& op) const;
  std::vector<std::string> Operations(const std::string& typeName) const;

  template <typename T>
  void EnsureBound() {
    if constexpr (requires(Registry& r) { T::Bind(r); }) {
      if (bound_.insert(T::kTypeName).second) T::Bind(*this);
    }
  }

  // Parses a text argument the way bound controls pass them; nullopt when it does not parse.
  template <typename A>
  static std::optional<std::decay_t<A>> Parse(const std::optional<std::string>& arg);

 private:
  template <typename T>
  void BindRaw(const std::string& op, Call call) {
    ops_[T::kTypeName][op] = std::move(call);
  }
  std::map<std::string, std::map<std::string, Call>> ops_;
  std::set<std::string> bound_;
};

// The current engine's registry.
Registry& CurrentRegistry();

// Thrown internally when a bound call's argument does not parse; Invoke turns it into false.
struct BadArgument {};

std::optional<int> ParseIntArg(const std::string& s);
std::optional<float> ParseFloatArg(const std::string& s);
std::optional<bool> ParseBoolArg(const std::string& s);

template <typename A>
std::optional<std::decay_t<A>> Registry::Parse(const std::optional<std::string>& arg) {
  using D = std::decay_t<A>;
  std::string text = arg.value_or("");
  if constexpr (std::is_same_v<D, std::string>) return text;
  else if constexpr (std::is_same_v<D, bool>) return ParseBoolArg(text);
  else if constexpr (std::is_integral_v<D>) {
    auto v = ParseIntArg(text);
    if (!v) return std::nullopt;
    return static_cast<D>(*v);
  } else if constexpr (std::is_floating_point_v<D>) {
    auto v = ParseFloatArg(text);
    if (!v) return std::nullopt;
    return static_cast<D>(*v);
  } else {
    static_assert(sizeof(D) == 0, "bound operations take no argument, or one string, bool, integer or float");
  }
}

template <typename T, typename R, typename... A>
void Registry::Bind(const std::string& op, R (T::*fn)(A...)) {
  static_assert(sizeof...(A) <= 1, "a bound operation takes at most one argument");
  BindRaw<T>(op, [fn](Behaviour& b, const std::optional<std::string>& arg) -> OpValue {
    T& self = static_cast<T&>(b);
    auto call = [&]() -> R {
      if constexpr (sizeof...(A) == 0) {
        return (self.*fn)();
      } else {
        auto parsed = Parse<A...>(arg);
        if (!parsed) throw BadArgument{};
        return (self.*fn)(*parsed);
      }
    };
    if constexpr (std::is_void_v<R>) {
      call();
      return std::monostate{};
    } else if constexpr (std::is_same_v<R, bool> || std::is_same_v<R, std::string>) {
      return call();
    } else if constexpr (std::is_integral_v<R>) {
      return static_cast<int>(call());
    } else if constexpr (std::is_floating_point_v<R>) {
      return static_cast<float>(call());
    } else {
      call();
      return std::monostate{};
    }
  });
}

}  // namespace pl
