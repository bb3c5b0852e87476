/*
 * Turns text arguments into typed values and dispatches named operations through a two-level map,
 * type name first, then operation name. The parsers report unusable text as nullopt; the bound
 * call turns that into BadArgument, which Invoke catches and returns as false. Lookups go by what
 * the behaviour's TypeName returns.
 */
#include "platform/engine/Registry.h"

#include <charconv>
#include <cstdlib>

#include "platform/engine/Behaviour.h"

namespace pl {

std::optional<int> ParseIntArg(const std::string& s) {
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole text must be consumed: "12" gives 12, while "12x", " 12" and a number too large for
  // int give nullopt.
  if (ec != std::errc() || p != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

std::optional<float> ParseFloatArg(const std::string& s) {
  if (s.empty()) return std::nullopt;
  char* end = nullptr;
  float v = std::strtof(s.c_str(), &end);
  if (end != s.c_str() + s.size()) return std::nullopt;
  return v;
}

std::optional<bool> ParseBoolArg(const std::string& s) {
  if (s == "true" || s == "1" || s == "on") return true;
  if (s == "false" || s == "0" || s == "off") return false;
  return std::nullopt;
}

bool Registry::Invoke(Behaviour& target, const std::string& op, const std::optional<std::string>& arg,
                      OpValue* result) const {
  auto type = ops_.find(target.TypeName());
  if (type == ops_.end()) return false;
  auto it = type->second.find(op);
  if (it == type->second.end()) return false;
  try {
    // The result is written only after the call returns, so a false return leaves it untouched.
    OpValue v = it->second(target, arg);
    if (result) *result = std::move(v);
  } catch (const BadArgument&) {
    return false;
  }
  return true;
}

bool Registry::Has(const Behaviour& target, const std::string& op) const {
  auto type = ops_.find(target.TypeName());
  return type != ops_.end() && type->second.count(op) > 0;
}

std::vector<std::string> Registry::Operations(const std::string& typeName) const {
  std::vector<std::string> out;
  auto type = ops_.find(typeName);
  if (type != ops_.end())
    for (const auto& [name, call] : type->second) out.push_back(name);
  return out;
}

}  // namespace pl
