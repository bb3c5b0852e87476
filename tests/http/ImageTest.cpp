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

// Small files that would expand past the pixel limit are refused by their size, whether our
// limit or the decoder's own catches them first.
TEST(DecodeImage, RefusesPicturesOverThePixelLimitBeforeDecodingAndSaysTheirSize) {
  // A JPEG header alone: start of image, then a baseline frame of 65535 x 60000, three channels.
  const std::vector<std::uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x00, 0x00, 0xFF, 0xC0, 0x00, 0x11, 0x08,
                                          0xEA, 0x60, 0xFF, 0xFF, 0x03, 0x01, 0x11, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11,
                                          0x01, 0xFF, 0xD9};
  // A PNG signature and header chunk of 20000 x 20000 RGBA (the decoder reads no further).
  const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                         0x00, 0x00, 0x4E, 0x20, 0x00, 0x00, 0x4E, 0x20, 8, 6, 0, 0, 0, 0, 0, 0, 0};
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* error;
  };
  const Case cases[] = {
      {"png over our limit", test::MakeBlankPng(4097, 4097), "image too large: 4097x4097"},
      {"png over the decoder's", png, "image too large: 20000x20000"},
      {"jpeg over the decoder's", jpeg, "image too large: 65535x60000"},
  };
  for (const Case& c : cases) {
    ASSERT_LT(c.bytes.size(), kDefaultMaxImageBytes) << c.what;
    std::string error;
    EXPECT_FALSE(DecodeImage(c.bytes, &error)) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
  }
}

}  // namespace
}  // namespace pl
