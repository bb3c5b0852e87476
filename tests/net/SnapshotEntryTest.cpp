#include "platform/net/SnapshotEntry.h"

#include <gtest/gtest.h>

#include "platform/net/NetStream.h"
#include "platform/net/SnapshotReceiver.h"
#include "platform/net/internal/BitPacker.h"

namespace pl {
namespace {

// Each value lies inside the packed form's ranges, so Pack accepts this car, and a test that
// spoils one field knows which one caused a refusal.
CarSnapshot Driving() {
  CarSnapshot c;
  c.gas = 0.8f;
  c.brake = 0.1f;
  c.steer = -0.37f;
  c.handbrake = 1.0f;
  c.fuel = 0.55f;
  c.gear = 3;
  c.direction = -1;
  c.changingGear = true;
  c.engineRunning = true;
  c.highBeam = true;
  c.indicators = 2;
  c.position = Vec3(-1234.567f, 12.34f, 8000.01f);
  c.rotation = glm::normalize(Quat(0.3f, -0.5f, 0.7f, 0.2f));
  c.velocity = Vec3(31.23f, -0.5f, -250.0f);
  c.paint = Vec3(0.2f, 0.4f, 1.0f);
  c.wheelSet = 17;
  return c;
}

TEST(SnapshotEntryTest, APackedCarComesBackWithinItsSteps) {
  CarSnapshot in = Driving();
  auto packed = PackedCar::Pack(in);
  ASSERT_TRUE(packed);
  CarSnapshot out = packed->Unpack();
  for (int i = 0; i < 3; ++i) {
    // Half a centimetre is the allowed rounding; the relative part covers float precision far from
    // the origin, about 8 mm more at z = 8000.
    EXPECT_NEAR(out.position[i], in.position[i], 0.005f + std::abs(in.position[i]) * 1e-6f);
    EXPECT_NEAR(out.velocity[i], in.velocity[i], 0.005f);
    EXPECT_NEAR(out.paint[i], in.paint[i], 0.5f / 255);
  }
  // The same rotation within a fifth of a degree, whichever sign the quaternion came with.
  float angle = 2 * std::acos(std::min(1.0f, std::abs(glm::dot(out.rotation, in.rotation))));
  // The clamp to 1 before acos keeps a dot product rounded just above 1 from giving NaN.
  EXPECT_LT(glm::degrees(angle), 0.2f);
  EXPECT_NEAR(out.gas, in.gas, 0.5f / 255);
  EXPECT_NEAR(out.fuel, in.fuel, 0.5f / 255);
  EXPECT_EQ(out.handbrake, 1.0f);
  EXPECT_NEAR(out.steer, in.steer, 1.0f / 32767);
  EXPECT_EQ(out.gear, 3);
  EXPECT_EQ(out.direction, -1);
  EXPECT_TRUE(out.changingGear && out.engineRunning && out.highBeam);
  EXPECT_FALSE(out.semiAutomaticGear || out.lowBeam);
  EXPECT_EQ(out.indicators, 2);
  EXPECT_EQ(out.wheelSet, 17);
  // What the packed form gives back packs to itself: a relayed car does not drift.
  EXPECT_EQ(PackedCar::Pack(out), packed);
  // The rotation's sign flipped is the same car.
  in.rotation = -in.rotation;
  EXPECT_EQ(PackedCar::Pack(in), packed);
}

TEST(SnapshotEntryTest, ValuesThePackedFormCannotHoldKeepThePlainStream) {
  struct Case {
    const char* what;
    void (*spoil)(CarSnapshot&);
  };
  const Case cases[] = {
      {"84 km from the origin", [](CarSnapshot& c) { c.position.x = 84000.0f; }},
      {"over 327 m/s", [](CarSnapshot& c) { c.velocity.z = -330.0f; }},
      {"a rotation of zero length", [](CarSnapshot& c) { c.rotation = Quat(0, 0, 0, 0); }},
      {"gas past full", [](CarSnapshot& c) { c.gas = 1.5f; }},
      {"steer past full lock", [](CarSnapshot& c) { c.steer = -1.01f; }},
      {"gear 16", [](CarSnapshot& c) { c.gear = 16; }},
      {"direction 2", [](CarSnapshot& c) { c.direction = 2; }},
      {"indicator state 4", [](CarSnapshot& c) { c.indicators = 4; }},
      {"wheel set 256", [](CarSnapshot& c) { c.wheelSet = 256; }},
      {"paint over 1", [](CarSnapshot& c) { c.paint.y = 1.2f; }},
  };
  for (const Case& c : cases) {
    CarSnapshot car = Driving();
    c.spoil(car);
    EXPECT_FALSE(PackedCar::Pack(car)) << c.what;
  }
}

std::string Hex(const std::vector<uint8_t>& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (uint8_t b : bytes) out += {digits[b >> 4], digits[b & 15]};
  return out;
}

// Games already out there read these bytes: a car's state as the plain stream and as a whole
// packed entry must come out exactly so.
TEST(SnapshotEntryTest, TheWireFormsOfACarAreThoseOtherBuildsRead) {
  EXPECT_EQ(Hex(Driving().ToStream()),
            "03cdcc4c3f03cdcccc3d03a470bdbe030000803f030000000003000000000300000000020300000002ffffffff0101010003cd"
            "cc0c3f01010100010102020000000425529ac4a47045411400fa4505fc3a09bf611f403f93915b3e2fada43e040ad7f94100"
            "0000bf00007ac304cdcc4c3ecdcccc3e0000803f0211000000");
  std::vector<uint8_t> whole;
  WriteSnapshotEntry(whole, SnapshotEntry{1001, 7, 40000, *PackedCar::Pack(Driving())});
  EXPECT_EQ(Hex(whole), "e90707409ce0ff76f84b130004d430844f9b446786c1f91fcb9359e31f00008091147a509d31fb8f00");
}

TEST(SnapshotEntryTest, OnlyTheExactCarShapeIsTakenFromAStream) {
  auto stream = Driving().ToStream();
  auto back = CarSnapshot::FromStream(stream);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->position, Driving().position);
  EXPECT_EQ(back->wheelSet, 17);

  // The added int is well formed by itself, so the refusal comes from the extra value and not from
  // damaged bytes.
  auto longer = stream;
  NetStream extra;
  extra.SendNext(int32_t{1});
  longer.insert(longer.end(), extra.bytes().begin(), extra.bytes().end());
  EXPECT_FALSE(CarSnapshot::FromStream(longer));
  NetStream other;
  other.SendNext(0.5f);
  EXPECT_FALSE(CarSnapshot::FromStream(other.bytes()));
}

TEST(SnapshotEntryTest, AWholeCarIsUnderFortyEightBytesAndAMovingOneLessAgainstItsBaseline) {
  auto base = PackedCar::Pack(Driving());
  CarSnapshot moved = Driving();
  moved.position += Vec3(1.5f, 0, -0.25f);
  auto now = PackedCar::Pack(moved);

  std::vector<uint8_t> whole, delta;
  WriteSnapshotEntry(whole, SnapshotEntry{1001, 7, 40000, *now});
  WriteSnapshotEntry(delta, SnapshotEntry{1001, 7, 40000, *now}, &*base, 3);
  EXPECT_LT(whole.size(), 48u);
  EXPECT_LT(delta.size(), whole.size() - 10);  // the pedals, gearbox, paint and wheels stay home

  // The lookup answers just for view 1001 at age 3, so a complete entry also proves that both
  // numbers survived the encoding.
  auto read = ReadSnapshotEntries(delta.data(), delta.size(), [&](int32_t view, int age) -> const PackedCar* {
    return view == 1001 && age == 3 ? &*base : nullptr;
  });
  ASSERT_TRUE(read);
  ASSERT_EQ(read->size(), 1u);
  EXPECT_TRUE((*read)[0].complete);
  EXPECT_EQ((*read)[0].entry.car, *now);
  EXPECT_EQ((*read)[0].entry.sequence, 7);
  EXPECT_EQ((*read)[0].entry.sentAt, 40000);
}

TEST(SnapshotEntryTest, AnEntryWithoutItsBaselineIsSkippedAndTheNextStillReads) {
  auto car = PackedCar::Pack(Driving());
  std::vector<uint8_t> bytes;
  // Without a lookup the baseline cannot be found, so this entry comes back incomplete; the reader
  // must still work out its length, or the second entry would be read from the wrong place.
  WriteSnapshotEntry(bytes, SnapshotEntry{1001, 1, 0, *car}, &*car, 2);
  WriteSnapshotEntry(bytes, SnapshotEntry{2001, 1, 0, *car});
  auto read = ReadSnapshotEntries(bytes.data(), bytes.size(), nullptr);
  ASSERT_TRUE(read);
  ASSERT_EQ(read->size(), 2u);
  EXPECT_FALSE((*read)[0].complete);
  EXPECT_TRUE((*read)[1].complete);
  EXPECT_EQ((*read)[1].entry.car, *car);
}

TEST(SnapshotEntryTest, DamagedEntriesAreRefusedWhole) {
  auto car = PackedCar::Pack(Driving());
  std::vector<uint8_t> bytes;
  WriteSnapshotEntry(bytes, SnapshotEntry{1001, 1, 0, *car});
  // Each shorter non-empty prefix must fail, so no cut point may pass for a complete smaller
  // entry.
  for (size_t cut = 1; cut < bytes.size(); ++cut)
    EXPECT_FALSE(ReadSnapshotEntries(bytes.data(), cut, nullptr)) << "cut to " << cut;
  std::vector<uint8_t> zeroView = bytes;
  zeroView[0] = 0;
  EXPECT_FALSE(ReadSnapshotEntries(zeroView.data(), zeroView.size(), nullptr));
  // A whole entry (no baseline) must carry every group.
  std::vector<uint8_t> partial;
  WriteSnapshotEntry(partial, SnapshotEntry{1001, 1, 0, *car}, &*car, 1);
  // Written against itself, the car has no changed group. Clearing the low five bits turns age 1
  // into 0, which claims a whole entry while the groups are still absent.
  partial[5] &= 0xE0;  // byte 5 starts with the baseline age (view id 2 bytes, sequence 1, stamp 2)
  EXPECT_FALSE(ReadSnapshotEntries(partial.data(), partial.size(), nullptr));
}

TEST(SnapshotEntryTest, TheReceiverAcknowledgesWholeTicksAndKeepsTheSendersTimelineGoing) {
  auto car = PackedCar::Pack(Driving());
  SnapshotReceiver receiver;
  auto datagram = [&](uint16_t tick, uint8_t part, uint8_t parts, uint16_t sentAt) {
    msg::Snapshots s{tick, 0, part, parts, {}};
    WriteSnapshotEntry(s.entries, SnapshotEntry{1001, 1, sentAt, *car});
    return s;
  };
  receiver.Receive(datagram(100, 0, 1, 65000), 1.0);
  receiver.Receive(datagram(102, 0, 2, 500), 1.1);  // half of tick 102; the stamp wrapped
  auto cars = receiver.Receive(datagram(103, 0, 1, 1500), 1.15);
  ASSERT_TRUE(cars && cars->size() == 1u);
  EXPECT_NEAR((*cars)[0].sentTime, 6.7036, 1e-6);  // 6.5 s, then 1036 and 1000 units of 0.1 ms on
  auto [tick, mask] = receiver.TakeAcknowledgement();
  EXPECT_EQ(tick, 103);
  // Bit n stands for tick 103 - 1 - n: bit 0 is 102, bit 1 is 101 and bit 2 is 100. Once the
  // second part of 102 arrives, bit 0 joins and the mask becomes 0b101.
  EXPECT_EQ(mask, 0b100u);  // 100 arrived, 101 did not, 102 only in part
  cars = receiver.Receive(datagram(102, 1, 2, 500), 1.2);  // the rest of 102, late
  EXPECT_TRUE(cars && cars->empty());  // its car is older than the one delivered
  EXPECT_EQ(receiver.TakeAcknowledgement().second, 0b101u);

  // After a silence longer than the stamps can tell apart, the arrival gap carries the timeline.
  cars = receiver.Receive(datagram(300, 0, 1, 1500), 11.15);
  ASSERT_TRUE(cars && cars->size() == 1u);
  EXPECT_NEAR((*cars)[0].sentTime, 16.7036, 1e-6);
}

// Fields of every width at every bit offset come back as written, in the byte layout other
// builds read, and a read past the end fails without reading outside the bytes.
TEST(SnapshotEntryTest, BitFieldsOfEveryWidthComeBackAndAShortReadFails) {
  std::vector<uint8_t> bytes;
  std::vector<std::pair<uint32_t, int>> fields;
  uint32_t seed = 12345;
  {
    net_detail::BitWriter w(bytes);
    for (int round = 0; round < 3; ++round)
      for (int width = 1; width <= 32; ++width) {
        seed = seed * 1664525u + 1013904223u;
        uint32_t value = width == 32 ? seed : seed & ((1u << width) - 1u);
        w.Bits(seed, width);  // the bits above the width are not written
        fields.emplace_back(value, width);
      }
    w.Bits(5, 3);
  }
  size_t bits = 3;
  for (const auto& f : fields) bits += static_cast<size_t>(f.second);
  ASSERT_EQ(bytes.size(), (bits + 7) / 8);

  net_detail::BitReader r(bytes.data(), bytes.size());
  for (const auto& [value, width] : fields) ASSERT_EQ(r.Bits(width), value) << "width " << width;
  EXPECT_EQ(r.Bits(3), 5u);
  EXPECT_TRUE(r.ok());

  std::vector<uint8_t> two;
  {
    net_detail::BitWriter w(two);
    w.Bits(0x2a5, 10);
  }
  EXPECT_EQ(two, (std::vector<uint8_t>{0xa5, 0x02}));
  net_detail::BitReader past(two.data(), two.size());
  EXPECT_EQ(past.Bits(4), 5u);
  EXPECT_EQ(past.Bits(13), 0u);
  EXPECT_FALSE(past.ok());
  EXPECT_TRUE(past.atEnd());
}

}  // namespace
}  // namespace pl
