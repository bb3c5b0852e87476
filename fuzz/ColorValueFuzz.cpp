// Stored paint text is outside input: any string under a paint key must read without harm.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/engine/Log.h"
#include "platform/store/Base64.h"
#include "platform/store/ColorValue.h"
#include "platform/store/MemoryStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (pl::Log::SetStderr(false), true);
  (void)quiet;
  std::string text(reinterpret_cast<const char*>(data), size);
  pl::Base64Decode(text);
  pl::MemoryStore store;
  store.SetString("pait_car_0", text);
  pl::ReadColor(store, "pait_car_0");
  return 0;
}
