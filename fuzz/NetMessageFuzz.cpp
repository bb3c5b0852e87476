// Room-service packets as a client or the server receives them: the decoder must refuse
// anything malformed without a crash, and whatever it accepts must encode back to the same
// bytes. State payloads go through the typed stream the same way, and snapshot entries through
// their reader with and without baselines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <variant>

#include "platform/net/NetMessage.h"
#include "platform/net/NetStream.h"
#include "platform/net/SnapshotReceiver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto message = pl::DecodeMessage(data, size);
  if (message) {
    auto again = pl::EncodeMessage(*message);
    if (again.size() != size || !std::equal(again.begin(), again.end(), data)) std::abort();
    if (auto* state = std::get_if<pl::msg::State>(&*message)) {
      pl::NetStream stream(state->payload);
      while (stream.ReceiveNext()) {
      }
    }
    if (auto* packed = std::get_if<pl::msg::PackedState>(&*message))
      pl::ReadSnapshotEntries(packed->entry.data(), packed->entry.size(), nullptr);
    if (auto* snapshot = std::get_if<pl::msg::Snapshots>(&*message)) {
      static pl::SnapshotReceiver receiver;
      receiver.Receive(*snapshot, 1.0);
    }
  }
  static const pl::PackedCar base{};
  auto entries = pl::ReadSnapshotEntries(data, size, [](int32_t, int) { return &base; });
  if (entries)
    for (const pl::ReadEntry& e : *entries)
      if (!e.complete) std::abort();  // every baseline was there
  pl::NetStream raw(std::vector<uint8_t>(data, data + size));
  bool whole = pl::NetStream::WellFormed(raw.bytes());
  while (raw.ReceiveNext()) {
  }
  if (whole != raw.atEnd()) std::abort();
  return 0;
}
