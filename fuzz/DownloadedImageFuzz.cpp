// Cross-promotion images come from the network: any bytes must decode to a sound picture or be
// refused with a reason.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/http/DecodedImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::uint8_t> bytes(data, data + size);
  std::string error;
  auto image = pl::DecodeImage(bytes, &error);
  if (image) {
    bool sound = image->width > 0 && image->height > 0 &&
                 static_cast<std::int64_t>(image->width) * image->height <= pl::kMaxImagePixels &&
                 image->rgba.size() == static_cast<size_t>(image->width) * image->height * 4;
    if (!sound) __builtin_trap();
  } else if (error.empty()) {
    __builtin_trap();
  }
  return 0;
}
