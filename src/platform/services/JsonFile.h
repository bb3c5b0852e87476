#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace pl::services {

// Internal to pl_services: one JSON file of a service in the data folder. Saves are atomic
// (temp file, fsync, rename), so a crash leaves either the old or the new file. A file that
// cannot be read is moved aside, never overwritten or deleted.
class JsonFile {
 public:
  // An empty data folder keeps the service in memory only.
  JsonFile(const std::filesystem::path& dataDir, std::string_view fileName);

  const std::filesystem::path& Path() const { return path_; }

  // nullopt when the file does not exist yet, or when it was unreadable (then set aside).
  std::optional<nlohmann::json> Load();
  // For a file that parsed but whose content is wrong: logs, moves it aside.
  void SetAside(std::string_view reason);
  // False (and a warning) when the file could not be written; the old file is then intact.
  // Always true without a data folder, where memory is all there is.
  bool Save(const nlohmann::json& document);

 private:
  std::filesystem::path path_;
  bool inMemory_ = false;
  bool blocked_ = false;  // an unreadable file that could not be moved aside sits at path_
};

}  // namespace pl::services
