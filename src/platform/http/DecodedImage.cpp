#include "platform/http/DecodedImage.h"

#include <stb/stb_image.h>

#include <climits>
#include <memory>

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

}  // namespace

std::optional<DecodedImage> DecodeImage(const std::vector<std::uint8_t>& bytes, std::string* error) {
  if (bytes.empty()) return Fail(error, "empty image data");
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return Fail(error, "image data too large");
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int length = static_cast<int>(bytes.size());

  int width = 0, height = 0, channels = 0;
  if (!stbi_info_from_memory(data, length, &width, &height, &channels)) {
    return Fail(error, "not a readable image: " + StbReason());
  }
  if (width <= 0 || height <= 0 ||
      static_cast<std::int64_t>(width) * height > kMaxImagePixels) {
    return Fail(error, "image too large: " + std::to_string(width) + "x" + std::to_string(height));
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
