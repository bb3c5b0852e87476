#include "platform/http/DecodedImage.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <memory>
#include <utility>

namespace pl {
namespace {

std::optional<DecodedImage> Fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return std::nullopt;
}

std::string StbReason() {
  const char* reason = stbi_failure_reason();
  return reason ? reason : "unknown reason";
}

// The caller must make sure that at + bytes lies within the buffer. The two bytes 05 00 give 5 *
// 256 = 1280.
std::uint32_t BigEndian(const std::vector<std::uint8_t>& b, std::size_t at, int bytes) {
  std::uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value = value << 8 | b[at + i];
  return value;
}

bool IsPng(const std::vector<std::uint8_t>& b) {
  static const std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return b.size() >= 8 && std::equal(std::begin(kPng), std::end(kPng), b.begin());
}

// The size a PNG or JPEG header claims. The decoder refuses pictures too large for it before
// saying so, and its last reason is then "unknown image type" from the formats it tried after.
std::optional<std::pair<std::uint32_t, std::uint32_t>> HeaderSize(const std::vector<std::uint8_t>& b) {
  if (b.size() >= 24 && IsPng(b) && BigEndian(b, 12, 4) == 0x49484452)
    return std::pair{BigEndian(b, 16, 4), BigEndian(b, 20, 4)};
  if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return std::nullopt;
  // JPEG: walk the marker segments to the first start of frame.
  std::size_t at = 2;
  while (at + 4 <= b.size() && b[at] == 0xFF) {
    std::uint8_t marker = b[at + 1];
    std::size_t length = BigEndian(b, at + 2, 2);
    bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame && at + 9 <= b.size()) return std::pair{BigEndian(b, at + 7, 2), BigEndian(b, at + 5, 2)};
    if (length < 2) return std::nullopt;
    at += 2 + length;
  }
  return std::nullopt;
}

std::string SizeText(std::uint64_t width, std::uint64_t height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

// Why a PNG's chunks cannot be trusted, or empty: every chunk must fit in the data and the cap.
std::string PngChunkProblem(const std::vector<std::uint8_t>& b) {
  std::size_t at = 8;
  while (at + 8 <= b.size()) {
    std::uint32_t length = BigEndian(b, at, 4);
    std::string type(b.begin() + static_cast<std::ptrdiff_t>(at + 4), b.begin() + static_cast<std::ptrdiff_t>(at + 8));
    if (length > kMaxPngChunkBytes || length + std::uint64_t{12} > b.size() - at)
      return "a PNG chunk claims " + std::to_string(length) + " bytes, more than the data holds";
    if (type == "IEND") return {};
    at += 12 + std::size_t{length};
  }
  return at == b.size() ? std::string() : "the PNG data ends inside a chunk";
}

}  // namespace

std::optional<DecodedImage> DecodeImage(const std::vector<std::uint8_t>& bytes, std::string* error) {
  if (bytes.empty()) return Fail(error, "empty image data");
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return Fail(error, "image data too large");
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int length = static_cast<int>(bytes.size());

  if (IsPng(bytes))
    if (std::string problem = PngChunkProblem(bytes); !problem.empty()) return Fail(error, "not a readable image: " + problem);
  if (auto claimed = HeaderSize(bytes);
      claimed && (claimed->first > kMaxImageSide || claimed->second > kMaxImageSide))
    return Fail(error, "image too large: " + SizeText(claimed->first, claimed->second));

  int width = 0, height = 0, channels = 0;
  if (!stbi_info_from_memory(data, length, &width, &height, &channels)) {
    auto claimed = HeaderSize(bytes);
    if (claimed && std::uint64_t{claimed->first} * claimed->second > std::uint64_t(kMaxImagePixels))
      return Fail(error, "image too large: " + SizeText(claimed->first, claimed->second));
    return Fail(error, "not a readable image: " + StbReason());
  }
  if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide ||
      static_cast<std::int64_t>(width) * height > kMaxImagePixels) {
    return Fail(error, "image too large: " + SizeText(width, height));
  }

  std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
      stbi_load_from_memory(data, length, &width, &height, &channels, 4), stbi_image_free);
  if (!pixels) return Fail(error, "could not decode image: " + StbReason());

  DecodedImage image;
  image.width = width;
  image.height = height;
  image.rgba.assign(pixels.get(), pixels.get() + static_cast<std::size_t>(width) * height * 4);
  return image;
}

}  // namespace pl
