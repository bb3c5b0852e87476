// A stored ghost run is outside input: any text must decode to a sound record or be refused.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "racing/GhostRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto record = pl::GhostRecord::Decode(text);
  if (!record) return 0;
  if (record->poses.empty() || record->poses.size() > pl::GhostRecord::kMaxPoses) std::abort();
  for (const auto& p : record->poses)
    if (!std::isfinite(p.position.x) || !std::isfinite(p.rotation.w)) std::abort();
  // What decodes must survive another trip.
  if (!pl::GhostRecord::Decode(record->Encode())) std::abort();
  record->At(record->runSeconds * 0.5f);
  return 0;
}
