#include "platform/http/DecodedImage.h"
#include "platform/http/HttpTypes.h"

#include <gtest/gtest.h>

#include <string>

#include "TestPng.h"

namespace pl {
namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(DecodeImage, ReadsPngPixelsTopRowFirst) {
  const std::vector<std::uint8_t> pixels = {255, 0, 0, 255,  // top
                                            0, 0, 255, 77};  // bottom
  std::string error;
  auto image = DecodeImage(test::MakePng(1, 2, pixels), &error);
  ASSERT_TRUE(image) << error;
  EXPECT_EQ(image->width, 1);
  EXPECT_EQ(image->height, 2);
  EXPECT_EQ(image->rgba, pixels);
}

TEST(DecodeImage, RefusesBadDataWithAReason) {
  std::vector<std::uint8_t> png = test::MakePng(2, 2, std::vector<std::uint8_t>(16, 9));
  std::vector<std::uint8_t> truncated(png.begin(), png.begin() + png.size() / 2);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  for (const Case& c : {Case{"empty", {}}, Case{"text", Bytes("<html>not found</html>")},
                        Case{"truncated", truncated}}) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(DecodeImage(c.bytes, &error));
    EXPECT_FALSE(error.empty());
  }
  EXPECT_FALSE(DecodeImage({}, nullptr));
}

TEST(DecodeImage, RefusesPicturesOverThePixelLimitBeforeDecoding) {
  // A file of a few kilobytes that would expand to over 64 MiB of pixels.
  const int side = 4097;
  ASSERT_GT(std::int64_t{side} * side, kMaxImagePixels);
  const std::vector<std::uint8_t> png = test::MakeBlankPng(side, side);
  ASSERT_LT(png.size(), kDefaultMaxImageBytes);
  std::string error;
  EXPECT_FALSE(DecodeImage(png, &error));
  EXPECT_NE(error.find("too large"), std::string::npos) << error;
}

}  // namespace
}  // namespace pl
