/*
 * Loads and saves one JSON document, with two states that change how both behave. In memory-only
 * mode Load finds nothing and Save reports success without touching the disk. Once blocked_ is
 * set, Load also finds nothing and Save refuses, so the unreadable file stays as it is. Otherwise
 * Load parses the whole file or hands it to SetAside, and Save goes through a temp file that
 * replaces the target in one rename.
 */
#include "platform/services/JsonFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"

namespace pl::services {

namespace fs = std::filesystem;

namespace {

// One write call may take only part of the text, so the loop advances by what was accepted: if 4
// of 10 bytes go out, the next call offers the remaining 6.
bool WriteAll(int fd, const std::string& text) {
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      // Interrupted by a signal before anything was written, so the same bytes are tried again.
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  return true;
}

// The rename itself is only durable once the folder entry reaches the disk.
void SyncFolder(const fs::path& folder) {
  // A failure here is not reported: the new file is already in place, and Save still returns true.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

JsonFile::JsonFile(const fs::path& dataDir, std::string_view fileName) {
  if (dataDir.empty()) {
    inMemory_ = true;
    path_ = fs::path(fileName);
    Log::Warning("No data folder given: " + path_.string() + " is kept in memory only");
    return;
  }
  path_ = dataDir / fileName;
}

std::optional<nlohmann::json> JsonFile::Load() {
  if (inMemory_ || blocked_) return std::nullopt;
  std::error_code ec;
  if (!fs::exists(path_, ec)) return std::nullopt;

  std::ifstream in(path_, std::ios::binary);
  if (!in) {
    SetAside("cannot be opened");
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  in.close();
  // The last argument turns parse exceptions off; bad text, an empty file included, comes back as
  // a discarded value instead.
  nlohmann::json document = nlohmann::json::parse(text.str(), nullptr, false);
  if (document.is_discarded()) {
    SetAside("not valid JSON");
    return std::nullopt;
  }
  return document;
}

void JsonFile::SetAside(std::string_view reason) {
  if (inMemory_ || blocked_) return;
  std::error_code ec;
  fs::path aside = path_;
  aside += ".corrupt";
  // Looks for the first free name (.corrupt, then .corrupt.1, .corrupt.2), because the rename
  // would replace a copy set aside earlier.
  for (int n = 1; fs::exists(aside, ec); ++n) {
    aside = path_;
    aside += ".corrupt." + std::to_string(n);
  }
  fs::rename(path_, aside, ec);
  if (ec) {
    // Saving now would destroy the only copy of whatever the file holds.
    blocked_ = true;
    Log::Warning(path_.string() + " is unreadable (" + std::string(reason) +
                 ") and could not be moved aside (" + ec.message() +
                 "); starting empty and not saving until it is moved or removed");
    return;
  }
  Log::Warning(path_.string() + " is unreadable (" + std::string(reason) + "); kept as " +
               aside.string() + ", starting empty");
}

bool JsonFile::Save(const nlohmann::json& document) {
  if (inMemory_) return true;
  if (blocked_) {
    Log::Warning("Not saving " + path_.string() + ": move the unreadable file away first");
    return false;
  }
  std::error_code ec;
  const fs::path folder = path_.parent_path();
  fs::create_directories(folder, ec);
  if (ec) {
    Log::Warning("Cannot create the data folder " + folder.string() + ": " + ec.message());
    return false;
  }

  // The temp file sits beside the target so that the rename stays within one folder, which is what
  // lets it swap the files atomically.
  fs::path temp = path_;
  temp += ".tmp";
  const std::string text = document.dump(2) + "\n";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    Log::Warning("Cannot write " + temp.string() + ": " + std::strerror(errno));
    return false;
  }
  // The data must reach the disk before the rename, or a crash could leave the final name on
  // incomplete content. errno is saved next because close may change it.
  const bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
  const int writeError = errno;
  ::close(fd);
  if (!written) {
    Log::Warning("Cannot write " + temp.string() + ": " + std::strerror(writeError));
    fs::remove(temp, ec);
    return false;
  }
  fs::rename(temp, path_, ec);
  if (ec) {
    Log::Warning("Cannot replace " + path_.string() + ": " + ec.message());
    fs::remove(temp, ec);
    return false;
  }
  SyncFolder(folder);
  return true;
}

}  // namespace pl::services
