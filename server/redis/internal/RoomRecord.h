#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/net/RoomProperties.h"
#include "server/redis/internal/RedisLink.h"

struct redisReply;

namespace pl::redis_detail {

// What the store answered, copied out of the client library's reply.
Reply ReplyOf(const redisReply* reply);

// A room's lobby properties as one hash field: length-prefixed key, a type letter ('i', 'b' or
// 's'), length-prefixed value, repeated. Decoding refuses anything else.
std::string EncodeProperties(const RoomProperties& props);
std::optional<RoomProperties> DecodeProperties(const std::string& text);

// HGETALL's flat array as a map; a missing or odd element reads as empty.
std::map<std::string, std::string> Fields(const Reply& reply);
// A stored number, 0 when the text is none.
int ToInt(const std::string& text);

}  // namespace pl::redis_detail
