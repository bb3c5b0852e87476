// The downloaded cross-promotion document is outside input: parse and select must never crash.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include "platform/engine/Random.h"
#include "shell/cross_promotion/CrossPromotionDocument.h"
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto doc = pl::CrossPromotionDocument::Parse(text);
  if (!doc) return 0;
  pl::Random random(static_cast<uint32_t>(size));
  pl::PromotedGame record;
  for (int percentage : {0, 30, 100}) doc->Select(percentage, 0, random, record);
  return 0;
}
