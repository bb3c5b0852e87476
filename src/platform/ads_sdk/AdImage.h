#pragma once

#include <array>
#include <string>

namespace pl::ads {

// A native-ad picture: an image file when path is set, otherwise a flat colour (RGBA 0..1).
struct AdImage {
  std::string path;
  std::array<float, 4> color{1.0f, 1.0f, 1.0f, 1.0f};
};

}  // namespace pl::ads
