#include "server/redis/internal/RoomRecord.h"

#include <hiredis/hiredis.h>

#include <string>
#include <variant>

namespace pl::redis_detail {

Reply ReplyOf(const redisReply* r) {
  Reply out;
  switch (r->type) {
    case REDIS_REPLY_INTEGER: out.type = Reply::Type::Integer; out.integer = r->integer; break;
    case REDIS_REPLY_STRING: out.type = Reply::Type::Text; out.text.assign(r->str, r->len); break;
    case REDIS_REPLY_STATUS: out.type = Reply::Type::Status; out.text.assign(r->str, r->len); break;
    case REDIS_REPLY_ERROR: out.type = Reply::Type::Error; out.text.assign(r->str, r->len); break;
    case REDIS_REPLY_ARRAY:
      out.type = Reply::Type::Array;
      for (size_t i = 0; i < r->elements; ++i) out.elements.push_back(ReplyOf(r->element[i]));
      break;
    default: break;
  }
  return out;
}

std::string EncodeProperties(const RoomProperties& props) {
  std::string out;
  auto put = [&](const std::string& s) { out += std::to_string(s.size()) + ":" + s; };
  for (const auto& [key, value] : props) {
    put(key);
    if (auto* i = std::get_if<int32_t>(&value)) {
      out += 'i';
      put(std::to_string(*i));
    } else if (auto* b = std::get_if<bool>(&value)) {
      out += 'b';
      put(*b ? "1" : "0");
    } else {
      out += 's';
      put(std::get<std::string>(value));
    }
  }
  return out;
}

std::optional<RoomProperties> DecodeProperties(const std::string& text) {
  RoomProperties props;
  size_t pos = 0;
  auto take = [&](std::string& out) {
    auto colon = text.find(':', pos);
    if (colon == std::string::npos || colon == pos || colon - pos > 6) return false;
    // Only digits: the store's text is outside input, and a stray letter must not throw.
    for (size_t i = pos; i < colon; ++i)
      if (text[i] < '0' || text[i] > '9') return false;
    size_t n = std::stoul(text.substr(pos, colon - pos));
    if (colon + 1 + n > text.size()) return false;
    out = text.substr(colon + 1, n);
    pos = colon + 1 + n;
    return true;
  };
  while (pos < text.size()) {
    std::string key, value;
    if (!take(key) || pos >= text.size()) return std::nullopt;
    char type = text[pos++];
    if (!take(value)) return std::nullopt;
    if (type == 'i') {
      try {
        props[key] = static_cast<int32_t>(std::stol(value));
      } catch (...) {
        return std::nullopt;
      }
    } else if (type == 'b') {
      props[key] = value == "1";
    } else if (type == 's') {
      props[key] = value;
    } else {
      return std::nullopt;
    }
  }
  return props;
}

std::map<std::string, std::string> Fields(const Reply& r) {
  std::map<std::string, std::string> out;
  for (size_t i = 0; i + 1 < r.elements.size(); i += 2) out[r.elements[i].text] = r.elements[i + 1].text;
  return out;
}

int ToInt(const std::string& s) {
  try {
    return std::stoi(s);
  } catch (...) {
    return 0;
  }
}

}  // namespace pl::redis_detail
