/*
 * Turns a store address into a socket path or a host and port and back into text, refusing a
 * malformed one with its reason and without contacting anything.
 */
#include "server/redis/RedisAddress.h"

#include <charconv>

namespace pl {

std::optional<RedisAddress> RedisAddress::Parse(const std::string& text, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<RedisAddress> {
    if (error) *error = "'" + text + "': " + why;
    return std::nullopt;
  };
  const std::string unixScheme = "unix://", redisScheme = "redis://";
  RedisAddress out;
  if (text.rfind(unixScheme, 0) == 0) {
    out.socketPath = text.substr(unixScheme.size());
    if (out.socketPath.empty() || out.socketPath[0] != '/') return fail("a Unix socket needs an absolute path");
    return out;
  }
  if (text.rfind(redisScheme, 0) != 0) return fail("use redis://HOST:PORT or unix:///path/redis.sock");
  std::string rest = text.substr(redisScheme.size());
  if (!rest.empty() && rest.back() == '/') rest.pop_back();
  // Without a colon, substr(0, npos) keeps the whole rest as the host and the port stays 6379.
  auto colon = rest.rfind(':');
  out.host = rest.substr(0, colon);
  if (colon != std::string::npos) {
    std::string port = rest.substr(colon + 1);
    unsigned value = 0;
    auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
    // The end test refuses trailing text such as 6379x. The range is tested while the value is
    // still unsigned: 70000 cut to 16 bits would pass as 4464.
    if (ec != std::errc() || end != port.data() + port.size() || value == 0 || value > 65535)
      return fail("the port must be 1 to 65535");
    out.port = static_cast<uint16_t>(value);
  }
  if (out.host.empty()) return fail("no host");
  return out;
}

std::string RedisAddress::ToString() const {
  return socketPath.empty() ? "redis://" + host + ":" + std::to_string(port) : "unix://" + socketPath;
}

}  // namespace pl
