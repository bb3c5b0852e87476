#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pl {

// Where the shared room directory's Redis listens: "redis://HOST:PORT" (port 6379 when left
// out) or "unix:///path/to/redis.sock".
struct RedisAddress {
  std::string host;  // empty for a Unix socket
  uint16_t port = 6379;
  std::string socketPath;

  // Nullopt, with `error` set, for anything else.
  static std::optional<RedisAddress> Parse(const std::string& text, std::string* error = nullptr);
  std::string ToString() const;
};

}  // namespace pl
