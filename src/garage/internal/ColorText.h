#pragma once

#include <optional>
#include <string>

#include "platform/engine/Color.h"

namespace pl::garage_detail {

// Internal to pl_garage: a colour as the text argument of a named operation, "r g b a" in the
// shortest form that reads back to the same floats, whatever the locale.
class ColorText {
 public:
  static std::string Encode(Color color);
  // Four numbers separated by single spaces; nullopt for anything else.
  static std::optional<Color> Decode(const std::string& text);
};

}  // namespace pl::garage_detail
