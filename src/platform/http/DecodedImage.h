#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pl {

// Decoded pixels: rows top to bottom, 4 bytes (R, G, B, A) per pixel.
struct DecodedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// Larger images are refused before decoding, so a small file cannot claim gigabytes of pixels.
inline constexpr std::int64_t kMaxImagePixels = 16 * 1024 * 1024;

// PNG, JPEG and the other formats stb_image reads; on failure returns none and sets *error.
std::optional<DecodedImage> DecodeImage(const std::vector<std::uint8_t>& bytes, std::string* error);

}  // namespace pl
