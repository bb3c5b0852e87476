/*
 * Writes a colour as four space-separated numbers and reads it back, with strict parsing that
 * refuses anything Encode would not lay out.
 */
#include "garage/internal/ColorText.h"

#include <charconv>

namespace pl::garage_detail {

std::string ColorText::Encode(Color color) {
  std::string out;
  char buffer[32];
  for (float v : {color.r, color.g, color.b, color.a}) {
    auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    if (!out.empty()) out += ' ';
    out.append(buffer, result.ptr);
  }
  return out;
}

std::optional<Color> ColorText::Decode(const std::string& text) {
  float v[4];
  const char* p = text.data();
  const char* end = text.data() + text.size();
  for (int i = 0; i < 4; ++i) {
    if (i > 0) {
      if (p == end || *p != ' ') return std::nullopt;
      ++p;
    }
    auto result = std::from_chars(p, end, v[i]);
    // from_chars skips no leading whitespace, so a doubled space between numbers fails here.
    if (result.ec != std::errc()) return std::nullopt;
    p = result.ptr;
  }
  // Text left after the fourth number, even a trailing space, is refused.
  if (p != end) return std::nullopt;
  return Color(v[0], v[1], v[2], v[3]);
}

}  // namespace pl::garage_detail
