#pragma once

#include <optional>
#include <string>
#include <vector>

#include "server/redis/RedisAddress.h"

struct redisContext;

namespace pl::redis_detail {

// What Redis answered, copied out of the client library's reply.
struct Reply {
  enum class Type { Nil, Integer, Text, Array, Status, Error };
  Type type = Type::Nil;
  long long integer = 0;
  std::string text;
  std::vector<Reply> elements;
  bool isError() const { return type == Type::Error; }
  bool isNil() const { return type == Type::Nil; }
};

// One blocking connection with short time-outs, so a store that stops answering costs a
// server a quarter second, not a stall.
class RedisLink {
 public:
  RedisLink() = default;
  ~RedisLink();
  RedisLink(const RedisLink&) = delete;
  RedisLink& operator=(const RedisLink&) = delete;

  // False, with `error` set, when the store cannot be reached.
  bool Open(const RedisAddress& address, int timeoutMs, std::string* error);
  void Close();
  bool open() const { return context_ != nullptr; }
  // Nullopt when the link fails (it is closed then); an error reply is still a reply.
  std::optional<Reply> Command(const std::vector<std::string>& args);
  // Sends every command before reading any reply.
  std::optional<std::vector<Reply>> Pipeline(const std::vector<std::vector<std::string>>& commands);
  const std::string& lastError() const { return last_error_; }

 private:
  redisContext* context_ = nullptr;
  std::string last_error_;
};

}  // namespace pl::redis_detail
