/*
 * Turns the settings text into a catalogue that can be used whatever the input. Load reads the
 * file and passes its text to FromJson, which starts from the initial values and overwrites only
 * the fields that pass their checks.
 */
#include "shell/cross_promotion/CrossPromotionCatalogue.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"
#include "platform/engine/TextFile.h"

namespace pl {
namespace {

// An absent key is skipped silently; a value that does not fit is logged. Unsigned is tested first
// because is_number_integer is true for unsigned values too. So 3000000000 exceeds the int limit
// of 2147483647 and is refused, -5 takes the signed branch, and 50.0 is refused as a
// floating-point number.
void ReadInt(const nlohmann::json& doc, const char* key, int& out) {
  auto it = doc.find(key);
  if (it == doc.end()) return;
  if (it->is_number_unsigned()) {
    if (auto v = it->get<std::uint64_t>(); v <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
      out = static_cast<int>(v);
      return;
    }
  } else if (it->is_number_integer()) {
    if (auto v = it->get<std::int64_t>(); v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
      out = static_cast<int>(v);
      return;
    }
  }
  Log::Warning(std::string("Cross promotion settings: \"") + key + "\" must be a whole number; keeping " +
               std::to_string(out));
}

}  // namespace

CrossPromotionCatalogue CrossPromotionCatalogue::FromJson(std::string_view text) {
  CrossPromotionCatalogue db;
  // With exceptions turned off, malformed text gives a discarded value, which the object check
  // below also catches.
  auto doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (!doc.is_object()) {
    Log::Warning("Cross promotion settings are not a JSON object; using the initial values");
    return db;
  }
  if (auto it = doc.find("jsonRawURL"); it != doc.end()) {
    if (it->is_string())
      db.jsonRawURL = it->get<std::string>();
    else
      Log::Warning("Cross promotion settings: \"jsonRawURL\" must be text; keeping it empty");
  }
  ReadInt(doc, "percentage", db.percentage);
  ReadInt(doc, "gameID", db.gameID);
  return db;
}

CrossPromotionCatalogue CrossPromotionCatalogue::Load(const std::filesystem::path& file) {
  auto text = ReadTextFile(file);
  if (!text) {
    Log::Warning("Cross promotion settings not found at " + file.string() + "; using the initial values");
    return {};
  }
  return FromJson(*text);
}

}  // namespace pl
