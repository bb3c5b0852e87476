// The one definition of stb_image_write in the program.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "platform/render/internal/PngFile.h"

#include <cerrno>
#include <cstring>

namespace pl::render {

bool WritePng(const std::string& file, int width, int height, const std::vector<uint8_t>& rgba, std::string* error) {
  // The encoder is given no array length, so the size has to match exactly before it reads.
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) {
    if (error) *error = "no picture to write";
    return false;
  }
  // Cleared so that an older error is not blamed; if the failure sets none, the message gives no
  // reason.
  errno = 0;
  if (!stbi_write_png(file.c_str(), width, height, 4, rgba.data(), width * 4)) {
    if (error) *error = "could not write " + file + (errno ? std::string(": ") + std::strerror(errno) : std::string());
    return false;
  }
  return true;
}

}  // namespace pl::render
