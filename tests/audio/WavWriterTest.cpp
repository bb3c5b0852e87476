#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <vector>

#include "platform/audio/WavWriter.h"
#include "support/TempDir.h"

namespace pl {
namespace {

uint32_t Read32(const std::vector<unsigned char>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

std::vector<unsigned char> ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A run left going stops at the file's cap instead of filling the disk; what it kept still reads.
TEST(WavWriter, StopsAtItsCapAndKeepsAReadableFile) {
  test::TempDir dir;
  auto file = dir.Path() / "run.wav";
  WavWriter wav(10 * 4);  // ten stereo frames
  ASSERT_TRUE(wav.Open(file, 44100));
  std::vector<float> four(8, 0.5f);
  EXPECT_TRUE(wav.Write(four.data(), 4));
  EXPECT_TRUE(wav.Write(four.data(), 4));
  EXPECT_FALSE(wav.Write(four.data(), 4));
  EXPECT_NE(wav.stopReason().find("full"), std::string::npos) << wav.stopReason();
  EXPECT_FALSE(wav.Write(four.data(), 4));
  EXPECT_EQ(wav.framesWritten(), 10u);
  wav.Close();

  auto bytes = ReadAll(file);
  ASSERT_EQ(bytes.size(), 44u + 40u);
  EXPECT_EQ(Read32(bytes, 4), 36u + 40u);
  EXPECT_EQ(Read32(bytes, 40), 40u);
}

TEST(WavWriter, AWriteTheDiskRefusesStopsTheRecording) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  WavWriter wav;
  ASSERT_TRUE(wav.Open("/dev/full", 44100));
  std::vector<float> second(44100 * 2, 0.25f);
  EXPECT_FALSE(wav.Write(second.data(), 44100));
  EXPECT_NE(wav.stopReason().find("failed"), std::string::npos) << wav.stopReason();
  EXPECT_FALSE(wav.Write(second.data(), 10));
}

}  // namespace
}  // namespace pl
