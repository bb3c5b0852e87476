#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/engine/Log.h"

namespace pl {

// The whole file as bytes, or nothing when it cannot be opened; callers say what is missing.
std::optional<std::string> ReadTextFile(const std::filesystem::path& file);

// Reads `file` and parses it with `parse(text, &error)`. When the file cannot be read the
// error `unreadable` is logged; when it does not parse, `broken(error)`.
template <typename T, typename Parse>
std::optional<T> LoadJsonFile(const std::filesystem::path& file, Parse&& parse, const std::string& unreadable,
                              const std::function<std::string(const std::string& error)>& broken) {
  auto text = ReadTextFile(file);
  if (!text) {
    Log::Error(unreadable);
    return std::nullopt;
  }
  std::string error;
  std::optional<T> parsed = parse(*text, &error);
  if (!parsed) Log::Error(broken(error));
  return parsed;
}

}  // namespace pl
