#include "platform/store/DataDir.h"

#include <cstdlib>

namespace pl {
namespace {

const char* Env(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

}  // namespace

std::filesystem::path DefaultDataDir() {
  if (const char* dir = Env("PITLANE_DATA_DIR")) return dir;
  // A relative XDG_DATA_HOME is invalid by the XDG rules and must be ignored.
  if (const char* xdg = Env("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
    return std::filesystem::path(xdg) / "pitlane";
  }
  if (const char* home = Env("HOME")) return std::filesystem::path(home) / ".local/share/pitlane";
  return {};
}

}  // namespace pl
