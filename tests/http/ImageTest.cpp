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

// The decoder sizes its buffer by what a data chunk claims: a 94-byte file claiming 2 GiB, or a
// claim past the end of the data, is refused before any decoding, as are sides over the cap.
TEST(DecodeImage, RefusesChunkClaimsAndSidesOverTheCapsBeforeDecoding) {
  std::vector<std::uint8_t> valid = test::MakePng(2, 2, std::vector<std::uint8_t>(16, 9));
  auto withIdatClaim = [&](std::uint32_t claim) {
    // Signature and header of the valid picture, then one data chunk that claims `claim` bytes.
    std::vector<std::uint8_t> b(valid.begin(), valid.begin() + 33);
    for (int shift : {24, 16, 8, 0}) b.push_back(static_cast<std::uint8_t>(claim >> shift));
    for (char c : std::string("IDAT")) b.push_back(static_cast<std::uint8_t>(c));
    b.resize(94, 0x78);
    return b;
  };
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* error;
  };
  const Case cases[] = {
      {"2 GiB claimed", withIdatClaim(0x80000000u), "a PNG chunk claims 2147483648 bytes"},
      {"past the end", withIdatClaim(1000), "a PNG chunk claims 1000 bytes, more than the data holds"},
      {"one side over the cap", test::MakeBlankPng(8192, 16), "image too large: 8192x16"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(DecodeImage(c.bytes, &error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  std::string error;
  EXPECT_TRUE(DecodeImage(valid, &error)) << error;
  EXPECT_TRUE(DecodeImage(test::MakeBlankPng(4096, 8), &error)) << error;
}

}  // namespace
}  // namespace pl
