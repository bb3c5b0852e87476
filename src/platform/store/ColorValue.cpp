/*
 * Keeps a colour in a string setting as a 17-byte record, one tag byte and four floats, in Base64
 * text. Reading checks the text, the length and the tag in that order before it touches the
 * floats, and falls back to transparent black.
 */
#include "platform/store/ColorValue.h"

#include <array>
#include <bit>
#include <cstdint>

#include "platform/engine/Log.h"
#include "platform/store/Base64.h"

namespace pl {
namespace {

constexpr std::uint8_t kFloatTag = 0;

void PutFloat(std::uint8_t* out, float value) {
  // Shifting the bits fixes the byte order on any host: 1.0f is 0x3F800000 and is stored as 00 00
  // 80 3F.
  auto bits = std::bit_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

float GetFloat(const std::uint8_t* in) {
  std::uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(in[i]) << (8 * i);
  return std::bit_cast<float>(bits);
}

Color Malformed(const std::string& key, const char* why) {
  Log::Error("Colour value under \"" + key + "\" is malformed (" + why +
             "); using transparent black. Writing a new colour replaces it.");
  return Color(0, 0, 0, 0);
}

}  // namespace

void WriteColor(SettingsStore& store, const std::string& key, Color color) {
  std::array<std::uint8_t, 17> bytes{};
  bytes[0] = kFloatTag;
  PutFloat(&bytes[1], color.r);
  PutFloat(&bytes[5], color.g);
  PutFloat(&bytes[9], color.b);
  PutFloat(&bytes[13], color.a);
  store.SetString(key, Base64Encode(bytes));
}

Color ReadColor(const SettingsStore& store, const std::string& key) {
  if (!store.HasKey(key)) return Color(0, 0, 0, 0);
  auto bytes = Base64Decode(store.GetString(key));
  if (!bytes) return Malformed(key, "not Base64 text");
  // A length must be one tag plus whole floats: 16 bytes are malformed, while 13 pass here and
  // count as a short record below. Bytes after the 17th are ignored.
  if (bytes->empty() || (bytes->size() - 1) % 4 != 0) return Malformed(key, "wrong length");
  if ((*bytes)[0] != kFloatTag) return Malformed(key, "not a float record");
  if (bytes->size() < 17) return Color(0, 0, 0, 0);
  const std::uint8_t* p = bytes->data() + 1;
  return Color(GetFloat(p), GetFloat(p + 4), GetFloat(p + 8), GetFloat(p + 12));
}

}  // namespace pl
