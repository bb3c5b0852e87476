#pragma once

#include <filesystem>
#include <string_view>

namespace pl {

// Name of the progress file inside the data folder.
inline constexpr std::string_view kProgressFileName = "progress.db";

// PITLANE_DATA_DIR, else $XDG_DATA_HOME/pitlane, else $HOME/.local/share/pitlane;
// empty when none of them is set.
std::filesystem::path DefaultDataDir();

}  // namespace pl
