#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pl::render {

// Writes RGBA pixels (rows top first) as a PNG; false with *error set when it can't.
bool WritePng(const std::string& file, int width, int height, const std::vector<uint8_t>& rgba, std::string* error);

}  // namespace pl::render
