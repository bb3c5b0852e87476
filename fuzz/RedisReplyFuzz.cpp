// What the shared lobby's store answers is outside input: any reply bytes must parse to a reply
// or be refused, and a room read from them must not crash the server; properties that read
// must encode back to the same text.
#include <hiredis/hiredis.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "server/redis/internal/RoomRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  redisReader* reader = redisReaderCreate();
  if (!reader) return 0;
  redisReaderFeed(reader, reinterpret_cast<const char*>(data), size);
  void* raw = nullptr;
  while (redisReaderGetReply(reader, &raw) == REDIS_OK && raw) {
    auto* reply = static_cast<redisReply*>(raw);
    pl::redis_detail::Reply copied = pl::redis_detail::ReplyOf(reply);
    freeReplyObject(reply);
    raw = nullptr;
    auto fields = pl::redis_detail::Fields(copied);
    pl::redis_detail::ToInt(fields["players"]);
    pl::redis_detail::ToInt(fields["max"]);
    for (const auto& [key, value] : fields) {
      if (auto props = pl::redis_detail::DecodeProperties(value))
        if (pl::redis_detail::DecodeProperties(pl::redis_detail::EncodeProperties(*props)) != props) std::abort();
    }
  }
  redisReaderFree(reader);
  return 0;
}
