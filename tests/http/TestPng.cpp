/*
 * Builds PNG files in memory by having stb_image_write pass its output to a callback that appends
 * it to a vector.
 */
#include "TestPng.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace pl::test {

namespace {

std::vector<std::uint8_t> Encode(int width, int height, int channels, const std::uint8_t* pixels) {
  std::vector<std::uint8_t> out;
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
        auto* begin = static_cast<std::uint8_t*>(data);
        bytes->insert(bytes->end(), begin, begin + size);
      },
      &out, width, height, channels, pixels, width * channels);
  return out;
}

}  // namespace

// rgba must hold width x height x 4 bytes, since the encoder reads through a bare pointer.
std::vector<std::uint8_t> MakePng(int width, int height, const std::vector<std::uint8_t>& rgba) {
  return Encode(width, height, 4, rgba.data());
}

std::vector<std::uint8_t> MakeBlankPng(int width, int height) {
  // Widened before multiplying; 4097 x 4097 makes 16785409 zero bytes.
  const std::vector<std::uint8_t> gray(static_cast<std::size_t>(width) * height, 0);
  return Encode(width, height, 1, gray.data());
}

}  // namespace pl::test
