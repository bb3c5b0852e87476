// The car and wheel catalogues are data files a modder or a broken install can change: any text
// must give a list (entries with defaults where fields are bad) without harm.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "content/common/Catalogue.h"
#include "platform/engine/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (pl::Log::SetStderr(false), true);
  (void)quiet;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  pl::Catalogue::ParseCars(text, "fuzz");
  pl::Catalogue::ParseWheels(text, "fuzz");
  return 0;
}
