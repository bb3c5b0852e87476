#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "content/common/CarEntry.h"
#include "content/common/WheelEntry.h"

namespace pl {

// Where the content loader keeps the parsed catalogue among the engine's resources.
inline constexpr const char* kCatalogueResource = "Content/Catalogue";

// The car and wheel catalogues of data/, in id order.
class Catalogue {
 public:
  std::vector<CarEntry> cars;
  std::vector<WheelEntry> wheels;

  // {"cars": [...]}. Every entry keeps its place, so ids never shift: a field that is missing
  // or of the wrong type keeps its default and logs an error line naming `source`.
  static std::vector<CarEntry> ParseCars(std::string_view text, const std::string& source);
  // {"wheels": [...]}, with the same rules.
  static std::vector<WheelEntry> ParseWheels(std::string_view text, const std::string& source);
  // cars.json and wheels.json of `dataDir`; an unreadable file gives an empty list and an error.
  static Catalogue Load(const std::filesystem::path& dataDir);
};

}  // namespace pl
