/*
 * Checks a stream of typed values that are written one after another and must be read back in the
 * same order. Every value carries a tag, so a reader can tell when the next one is not what it
 * expects. A failed read leaves the target untouched and stops the stream for good, and WellFormed
 * judges a whole buffer without reading into fields.
 */
#include "platform/net/NetStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace pl {
namespace {

TEST(NetStreamTest, ValuesComeBackInOrderWithTheirTypes) {
  NetStream w;
  w.SendNext(0.25f);
  w.SendNext(int32_t{-7});
  w.SendNext(true);
  w.SendNext(Vec3(1, -2, 3.5f));
  w.SendNext(Quat(0.5f, 0.5f, -0.5f, 0.5f));
  w.SendNext(std::string("Ana"));
  EXPECT_EQ(w.count(), 6);

  NetStream r(w.bytes());
  float f = 0;
  int32_t i = 0;
  bool b = false;
  Vec3 v(0);
  Quat q(1, 0, 0, 0);
  std::string s;
  ASSERT_TRUE(r.ReceiveNext(f) && r.ReceiveNext(i) && r.ReceiveNext(b) && r.ReceiveNext(v) && r.ReceiveNext(q) &&
              r.ReceiveNext(s));
  EXPECT_EQ(f, 0.25f);
  EXPECT_EQ(i, -7);
  EXPECT_TRUE(b);
  EXPECT_EQ(v, Vec3(1, -2, 3.5f));
  EXPECT_EQ(q, Quat(0.5f, 0.5f, -0.5f, 0.5f));
  EXPECT_EQ(s, "Ana");
  EXPECT_TRUE(r.atEnd());
  // On the reading side count() is the number of values read so far.
  EXPECT_EQ(r.count(), 6);
}

TEST(NetStreamTest, AValueOfAnotherTypeStopsTheStreamAndKeepsTheField) {
  NetStream w;
  w.SendNext(1.0f);
  w.SendNext(int32_t{3});
  w.SendNext(2.0f);
  NetStream r(w.bytes());
  float a = 0, wrong = 9, after = 9;
  int32_t skipped = 0;
  EXPECT_TRUE(r.ReceiveNext(a));
  EXPECT_FALSE(r.ReceiveNext(wrong));  // an int is next
  // The old value must survive, so an object keeps its last good state when a sender's layout
  // differs.
  EXPECT_EQ(wrong, 9);
  EXPECT_TRUE(r.stopped());
  // Stopped means stopped: not even the right type reads any more.
  EXPECT_FALSE(r.ReceiveNext(skipped));
  EXPECT_FALSE(r.ReceiveNext(after));
  EXPECT_EQ(after, 9);
  // Only the first value was read; failed attempts do not count.
  EXPECT_EQ(r.count(), 1);
}

TEST(NetStreamTest, NonFiniteNumbersAreRefusedLikeAWrongType) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (int which = 0; which < 3; ++which) {
    NetStream w;
    if (which == 0) w.SendNext(nan);
    // One bad component is enough to refuse the whole vector, including its two good ones.
    if (which == 1) w.SendNext(Vec3(0, inf, 0));
    if (which == 2) w.SendNext(Quat(nan, 0, 0, 0));
    NetStream r(w.bytes());
    float f = 1;
    Vec3 v(1);
    Quat q(1, 0, 0, 0);
    bool read = which == 0 ? r.ReceiveNext(f) : which == 1 ? r.ReceiveNext(v) : r.ReceiveNext(q);
    EXPECT_FALSE(read) << which;
    EXPECT_EQ(f, 1);
    EXPECT_EQ(v, Vec3(1));
  }
}

TEST(NetStreamTest, DamagedBytesEndTheStreamWithoutAMisread) {
  NetStream w;
  w.SendNext(Vec3(1, 2, 3));
  w.SendNext(std::string("name"));
  const auto& full = w.bytes();
  EXPECT_TRUE(NetStream::WellFormed(full));
  for (size_t cut = 1; cut < full.size(); ++cut) {
    std::vector<uint8_t> part(full.begin(), full.begin() + cut);
    // A Vec3 takes one tag byte and three four-byte floats, 1 + 3 x 4 = 13.
    if (cut == 13) continue;  // exactly the first value: a whole stream of one
    EXPECT_FALSE(NetStream::WellFormed(part)) << cut;
  }
  std::vector<uint8_t> badTag{0x7f, 0, 0, 0, 0};
  EXPECT_FALSE(NetStream::WellFormed(badTag));
  // Tag 1 marks a bool, whose value may only be 0 or 1.
  std::vector<uint8_t> badBool{1, 2};
  EXPECT_FALSE(NetStream::WellFormed(badBool));
  // Five bytes hold the tag and the first float. Although x could be read, v must keep all its old
  // components and not end up half filled.
  NetStream r(std::vector<uint8_t>(full.begin(), full.begin() + 5));
  Vec3 v(7);
  EXPECT_FALSE(r.ReceiveNext(v));
  EXPECT_EQ(v, Vec3(7));
}

}  // namespace
}  // namespace pl
