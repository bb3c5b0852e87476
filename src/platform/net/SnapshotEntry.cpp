#include "platform/net/SnapshotEntry.h"

#include "platform/net/internal/BitPacker.h"

namespace pl {
namespace {

using net_detail::BitReader;
using net_detail::BitWriter;

// Groups of values that change together; an entry against a baseline carries the changed ones.
enum Group : uint32_t { kPose = 1, kPedals = 2, kGearbox = 4, kPaint = 8, kWheels = 16, kAll = 31 };

// One differing value marks its whole group; without a baseline every group is marked, as the
// reader demands of a whole entry.
uint32_t Changed(const PackedCar& now, const PackedCar* base) {
  if (!base) return kAll;
  uint32_t mask = 0;
  if (now.position != base->position || now.largest != base->largest || now.smallest != base->smallest ||
      now.velocity != base->velocity)
    mask |= kPose;
  if (now.pedals != base->pedals || now.steer != base->steer) mask |= kPedals;
  if (now.gear != base->gear || now.direction != base->direction || now.flags != base->flags ||
      now.indicators != base->indicators)
    mask |= kGearbox;
  if (now.paint != base->paint) mask |= kPaint;
  if (now.wheelSet != base->wheelSet) mask |= kWheels;
  return mask;
}

// Seven bits per byte, lowest first, with the top bit set while more follow: 300 becomes 0xAC
// 0x02. Zero still takes one byte.
void WriteVarint(BitWriter& w, uint32_t v) {
  do {
    uint32_t low = v & 0x7f;
    v >>= 7;
    w.Bits(low | (v ? 0x80 : 0), 8);
  } while (v);
}

uint32_t ReadVarint(BitReader& r) {
  uint32_t v = 0;
  // Five bytes cover 32 bits; a fifth byte that still announces another fails the read.
  for (int shift = 0; shift < 35; shift += 7) {
    uint32_t b = r.Bits(8);
    v |= (b & 0x7f) << shift;
    if (!(b & 0x80)) return v;
  }
  r.Fail();
  return 0;
}

void WriteGroups(BitWriter& w, const PackedCar& c, uint32_t mask) {
  if (mask & kPose) {
    for (int32_t p : c.position) w.Signed(p, 24);
    w.Bits(c.largest, 2);
    for (int32_t s : c.smallest) w.Signed(s, 11);
    for (int32_t v : c.velocity) w.Signed(v, 16);
  }
  if (mask & kPedals) {
    for (uint8_t p : c.pedals) w.Bits(p, 8);
    w.Signed(c.steer, 16);
  }
  if (mask & kGearbox) {
    w.Signed(c.gear, 5);
    // Direction runs from -1 to 1 and travels as 0 to 2; the reader refuses the spare code 3.
    w.Bits(static_cast<uint32_t>(c.direction + 1), 2);
    w.Bits(c.flags, 5);
    w.Bits(c.indicators, 2);
  }
  if (mask & kPaint)
    for (uint8_t p : c.paint) w.Bits(p, 8);
  if (mask & kWheels) w.Bits(c.wheelSet, 8);
}

void ReadGroups(BitReader& r, PackedCar& c, uint32_t mask) {
  if (mask & kPose) {
    for (int32_t& p : c.position) p = r.Signed(24);
    c.largest = static_cast<uint8_t>(r.Bits(2));
    for (int32_t& s : c.smallest) {
      s = r.Signed(11);
      // Eleven bits could also hold -1024; refusing it keeps the range symmetric, as the checks on
      // velocity and steer do at 16 bits.
      if (s < -1023) r.Fail();
    }
    for (int32_t& v : c.velocity) {
      v = r.Signed(16);
      if (v < -32767) r.Fail();
    }
  }
  if (mask & kPedals) {
    for (uint8_t& p : c.pedals) p = static_cast<uint8_t>(r.Bits(8));
    c.steer = r.Signed(16);
    if (c.steer < -32767) r.Fail();
  }
  if (mask & kGearbox) {
    c.gear = r.Signed(5);
    uint32_t direction = r.Bits(2);
    if (direction > 2) r.Fail();
    c.direction = static_cast<int32_t>(direction) - 1;
    c.flags = static_cast<uint8_t>(r.Bits(5));
    c.indicators = static_cast<uint8_t>(r.Bits(2));
  }
  if (mask & kPaint)
    for (uint8_t& p : c.paint) p = static_cast<uint8_t>(r.Bits(8));
  if (mask & kWheels) c.wheelSet = static_cast<uint8_t>(r.Bits(8));
}

}  // namespace

void WriteSnapshotEntry(std::vector<uint8_t>& out, const SnapshotEntry& e, const PackedCar* baseline, int baselineAge) {
  // An age outside 1 to 31 cannot be expressed in the 5-bit field, where 0 means whole, so the
  // entry goes out whole instead.
  if (!baseline || baselineAge < 1 || baselineAge > kMaxBaselineAge) {
    baseline = nullptr;
    baselineAge = 0;
  }
  uint32_t mask = Changed(e.car, baseline);
  BitWriter w(out);
  WriteVarint(w, static_cast<uint32_t>(e.viewId));
  w.Bits(e.sequence, 8);
  w.Bits(e.sentAt, 16);
  w.Bits(static_cast<uint32_t>(baselineAge), 5);
  w.Bits(mask, 5);
  WriteGroups(w, e.car, mask);
  w.Finish();
}

namespace {

// Reads the entry at the reader's place; false (the reader failed) when the bytes are no entry.
bool ReadOne(BitReader& r, ReadEntry& e, const BaselineLookup* baseline) {
  uint32_t view = ReadVarint(r);
  if (view == 0 || view > INT32_MAX) r.Fail();
  e.entry.viewId = static_cast<int32_t>(view);
  e.entry.sequence = static_cast<uint8_t>(r.Bits(8));
  e.entry.sentAt = static_cast<uint16_t>(r.Bits(16));
  e.baselineAge = static_cast<int>(r.Bits(5));
  uint32_t mask = r.Bits(5);
  if (e.baselineAge == 0 && mask != kAll) r.Fail();
  if (!r.ok()) return false;
  const PackedCar* base =
      e.baselineAge && baseline && *baseline ? (*baseline)(e.entry.viewId, e.baselineAge) : nullptr;
  if (base) e.entry.car = *base;
  e.complete = e.baselineAge == 0 || base;
  ReadGroups(r, e.entry.car, mask);
  r.Align();
  return r.ok();
}

}  // namespace

std::optional<std::vector<ReadEntry>> ReadSnapshotEntries(const uint8_t* data, size_t size,
                                                          const BaselineLookup& baseline) {
  std::vector<ReadEntry> out;
  BitReader r(data, size);
  while (r.ok() && !r.atEnd()) {
    ReadEntry e;
    if (!ReadOne(r, e, &baseline)) break;
    out.push_back(e);
  }
  if (!r.ok()) return std::nullopt;
  return out;
}

bool ReadWholeSnapshotEntry(const uint8_t* data, size_t size, SnapshotEntry* entry) {
  BitReader r(data, size);
  ReadEntry e;
  if (r.atEnd() || !ReadOne(r, e, nullptr) || !r.atEnd() || e.baselineAge != 0) return false;
  *entry = e.entry;
  return true;
}

}  // namespace pl
