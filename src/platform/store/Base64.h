#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pl {

// Standard Base64 (the "+/" alphabet) with "=" padding.
std::string Base64Encode(std::span<const std::uint8_t> bytes);

// Strict decoding: nullopt for any character outside the alphabet (whitespace included),
// a length that is not a multiple of 4, misplaced padding, or non-zero bits under the padding.
std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text);

}  // namespace pl
