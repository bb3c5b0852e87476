// Beacons as a game hears them from anyone on the local network: the decoder must refuse
// anything malformed without a crash, and a beacon it accepts must encode back to the same bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/net/LanBeacon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto beacon = pl::LanBeacon::Decode(data, size);
  if (beacon) {
    auto again = beacon->Encode();
    if (again.size() != size || !std::equal(again.begin(), again.end(), data)) std::abort();
  }
  // The round trip's questions and answers come from anyone too.
  if (auto probe = pl::LanProbe::Decode(data, size)) {
    auto again = probe->Encode();
    if (again.size() != size || !std::equal(again.begin(), again.end(), data)) std::abort();
  }
  return 0;
}
