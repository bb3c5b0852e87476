// Stored date-time texts ("last_rewarded") are outside input, read in the player's culture, and
// number texts are written in it. Any text must parse or be refused, and a parsed moment must
// read back as the same moment once the game writes it again.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/engine/Culture.h"
#include "platform/engine/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (pl::Log::SetStderr(false), true);
  (void)quiet;
  static const pl::Culture cultures[] = {pl::Culture("en_US", "UTC"), pl::Culture("de_DE", "UTC"),
                                         pl::Culture("ja_JP", "UTC"), pl::Culture("ar_EG", "UTC"),
                                         pl::Culture("fa_IR", "UTC")};
  if (size == 0) return 0;
  const pl::Culture& culture = cultures[data[0] % std::size(cultures)];
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (auto moment = culture.ParseDateTime(text)) {
    std::string written = culture.FormatDateTime(*moment);
    auto again = culture.ParseDateTime(written);
    if (!again || *again != std::chrono::floor<std::chrono::seconds>(*moment)) __builtin_trap();
  }
  if (size >= 1 + sizeof(double)) {
    double value;
    std::memcpy(&value, data + 1, sizeof value);
    culture.FormatNumber(value, data[0] % 20);
  }
  return 0;
}
