#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/engine/Log.h"

// A temporary folder of this fuzzing process for targets that read files, made on first use
// (the engine's log muted with it).
inline std::filesystem::path MakeFuzzFolder(const char* kind) {
  pl::Log::SetStderr(false);
  std::string name = std::string("/tmp/pitlane-fuzz-") + kind + "-XXXXXX";
  const char* made = mkdtemp(name.data());
  if (!made) std::abort();
  return std::filesystem::path(made);
}
