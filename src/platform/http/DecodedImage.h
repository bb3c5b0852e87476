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
inline constexpr std::int64_t kMaxImageSide = 4096;
// A PNG chunk may claim no more than this, nor more than the data holds: the decoder sizes its
// buffers by the claim.
inline constexpr std::int64_t kMaxPngChunkBytes = 64 * 1024 * 1024;

// PNG, JPEG and the other formats stb_image reads; on failure returns none and sets *error.
// The header is checked first: sides up to kMaxImageSide, at most kMaxImagePixels, and for a
// PNG every chunk's length within the data and kMaxPngChunkBytes.
std::optional<DecodedImage> DecodeImage(const std::vector<std::uint8_t>& bytes, std::string* error);

}  // namespace pl
