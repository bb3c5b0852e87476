/*
 * Checks Base64Encode and Base64Decode against fixed pairs of bytes and text, in both directions,
 * and against texts the decoder must refuse.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/store/Base64.h"

namespace pl {
namespace {

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(Base64Test, KnownVectorsBothWays) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\xFF\xFE\xFD?>", "//79Pz4="},
  };
  for (const auto& [plain, encoded] : cases) {
    EXPECT_EQ(Base64Encode(Bytes(plain)), encoded);
    auto decoded = Base64Decode(encoded);
    ASSERT_TRUE(decoded) << encoded;
    EXPECT_EQ(*decoded, Bytes(plain));
  }
}

// Besides wrong lengths and padding, set bits under the padding are refused: h stands for 33, so
// "Zh==" leaves a 1 in bits that belong to no byte, while "Zg==" leaves zeros there.
TEST(Base64Test, RejectsMalformedText) {
  for (const char* text : {"Zg", "Zg=", "Zm9v=", "Z===", "====", "Zm=v",
                           "Zg==Zg==", "Zh==", "Zm9=", "Zm 9", "Zm9v\n", "Zm-_", "Zm9\x80"}) {
    EXPECT_FALSE(Base64Decode(text)) << text;
  }
}

}  // namespace
}  // namespace pl
