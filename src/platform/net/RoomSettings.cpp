/*
 * Turns a room server address in text form into settings, falling back to the defaults when the
 * environment variable is unset, empty or unparsable.
 */
#include "platform/net/RoomSettings.h"

#include <charconv>
#include <cstdlib>

#include "platform/engine/Log.h"

namespace pl {

std::optional<RoomSettings> RoomSettings::Parse(const std::string& address) {
  RoomSettings s;
  auto colon = address.rfind(':');
  std::string host = colon == std::string::npos ? address : address.substr(0, colon);
  if (colon != std::string::npos) {
    std::string port = address.substr(colon + 1);
    unsigned value = 0;
    auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
    // The end check refuses trailing characters, so "80x" fails, and "host:" fails because there
    // are no digits to read.
    if (ec != std::errc() || end != port.data() + port.size() || value == 0 || value > 65535) return std::nullopt;
    s.port = static_cast<uint16_t>(value);
  }
  // ":5000" keeps the default host, while wholly empty text is refused.
  if (!host.empty()) s.host = host;
  else if (colon == std::string::npos) return std::nullopt;
  return s;
}

RoomSettings RoomSettings::FromEnvironment() {
  const char* value = std::getenv(kEnvironmentVariable);
  if (!value || !*value) return {};
  if (auto s = Parse(value)) return *s;
  Log::Warning(std::string(kEnvironmentVariable) + " is not HOST:PORT ('" + value + "'): using the default room server");
  return {};
}

}  // namespace pl
