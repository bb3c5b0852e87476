#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace pl {

// The whole file as bytes, or nothing when it cannot be opened; callers say what is missing.
std::optional<std::string> ReadTextFile(const std::filesystem::path& file);

}  // namespace pl
