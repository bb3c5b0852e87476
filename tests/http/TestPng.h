#pragma once

#include <cstdint>
#include <vector>

namespace pl::test {

// PNG file bytes of a width x height RGBA picture, rows top to bottom.
std::vector<std::uint8_t> MakePng(int width, int height, const std::vector<std::uint8_t>& rgba);

// A black one-channel PNG: a small file that decodes to width x height x 4 bytes.
std::vector<std::uint8_t> MakeBlankPng(int width, int height);

}  // namespace pl::test
