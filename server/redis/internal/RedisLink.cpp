#include "server/redis/internal/RedisLink.h"
#include "server/redis/internal/RoomRecord.h"

#include <hiredis/hiredis.h>
#include <signal.h>

#include <mutex>

namespace pl::redis_detail {
namespace {

// Lengths go along with the pointers, so an argument may hold spaces or zero bytes.
void Append(redisContext* c, const std::vector<std::string>& args) {
  std::vector<const char*> argv;
  std::vector<size_t> lengths;
  for (const auto& a : args) {
    argv.push_back(a.data());
    lengths.push_back(a.size());
  }
  redisAppendCommandArgv(c, static_cast<int>(argv.size()), argv.data(), lengths.data());
}

}  // namespace

RedisLink::~RedisLink() { Close(); }

bool RedisLink::Open(const RedisAddress& address, int timeoutMs, std::string* error) {
  // A write to a store that has gone must fail as an error, not end the process.
  static std::once_flag once;
  std::call_once(once, [] { signal(SIGPIPE, SIG_IGN); });
  Close();
  // 1500 ms becomes 1 s and 500000 microseconds.
  timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
  redisContext* c = address.socketPath.empty()
                        ? redisConnectWithTimeout(address.host.c_str(), address.port, limit)
                        : redisConnectUnixWithTimeout(address.socketPath.c_str(), limit);
  // A failed connect usually still returns a context; its message must be copied before it is
  // freed.
  if (!c || c->err) {
    last_error_ = c ? c->errstr : "out of memory";
    if (error) *error = last_error_;
    if (c) redisFree(c);
    return false;
  }
  // The limit above covers connecting only; this one covers reads and writes.
  redisSetTimeout(c, limit);
  context_ = c;
  return true;
}

void RedisLink::Close() {
  if (context_) redisFree(context_);
  context_ = nullptr;
}

std::optional<Reply> RedisLink::Command(const std::vector<std::string>& args) {
  auto replies = Pipeline({args});
  if (!replies) return std::nullopt;
  return std::move(replies->front());
}

std::optional<std::vector<Reply>> RedisLink::Pipeline(const std::vector<std::vector<std::string>>& commands) {
  if (!context_) return std::nullopt;
  for (const auto& args : commands) Append(context_, args);
  std::vector<Reply> out;
  out.reserve(commands.size());
  for (size_t i = 0; i < commands.size(); ++i) {
    void* raw = nullptr;
    if (redisGetReply(context_, &raw) != REDIS_OK || !raw) {
      last_error_ = context_->errstr[0] ? context_->errstr : "no answer";
      Close();
      return std::nullopt;
    }
    out.push_back(ReplyOf(static_cast<redisReply*>(raw)));
    freeReplyObject(raw);
  }
  return out;
}

}  // namespace pl::redis_detail
