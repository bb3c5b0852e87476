// Track and map files are data a modder or a broken install can change: any text must give a
// layout or a reason, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "content/maps/MapData.h"
#include "content/tracks/TrackLayout.h"
#include "platform/engine/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (pl::Log::SetStderr(false), true);
  (void)quiet;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  if (!pl::TrackLayout::FromJson(text, &error) && error.empty()) __builtin_trap();
  error.clear();
  if (!pl::MapData::FromJson(text, &error) && error.empty()) __builtin_trap();
  return 0;
}
