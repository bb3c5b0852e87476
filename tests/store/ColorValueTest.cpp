/*
 * Checks how a color is kept as Base64 text in a string setting. The tests write and read through
 * a MemoryStore, look at the raw text in it, and use a LogCapture to see what was logged. A
 * missing or too short value reads as all zeros in silence; a malformed one also reads as all
 * zeros but logs one error.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/engine/Log.h"
#include "platform/store/ColorValue.h"
#include "platform/store/MemoryStore.h"

namespace pl {

// gtest finds this by argument-dependent lookup when it prints a Color in a failure, so it stays
// in pl, outside the unnamed namespace.
static void PrintTo(const Color& c, std::ostream* out) {
  *out << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

namespace {

int ErrorLinesNaming(const std::vector<LogLine>& lines, const std::string& key) {
  int n = 0;
  for (const LogLine& line : lines) {
    // The key is matched with its quotes, so a line about "pait_car_30" does not count for
    // pait_car_3.
    if (line.level == LogLevel::Error && line.text.find("\"" + key + "\"") != std::string::npos)
      ++n;
  }
  return n;
}

TEST(ColorValueTest, WritesTheKnownText) {
  MemoryStore store;
  WriteColor(store, "pait_car_3", Color(1.0f, 0.5f, 0.25f, 1.0f));
  EXPECT_EQ(store.GetString("pait_car_3"), "AAAAgD8AAAA/AACAPgAAgD8=");
}

TEST(ColorValueTest, RoundTripsEveryBit) {
  const Color colors[] = {Color(0, 0, 0, 0), Color(1, 1, 1, 1), Color(0.123f, 0.456f, 0.789f, 1),
                          Color(-1.0f, 2.5f, 1e-30f, 3.4e38f)};
  for (const Color& color : colors) {
    MemoryStore store;
    LogCapture log;
    WriteColor(store, "car_color", color);
    // One tag byte and four 4-byte floats make 17 bytes; Base64 spends 4 characters on each
    // started group of 3, so 6 groups give 24.
    EXPECT_EQ(store.GetString("car_color").size(), 24u);
    EXPECT_EQ(ReadColor(store, "car_color"), color);
    EXPECT_TRUE(log.Lines().empty());
  }
}

TEST(ColorValueTest, ReadsStoredTexts) {
  struct Case {
    const char* name;
    std::optional<std::string> text;  // nullopt: key missing
    Color expected;
    bool logs_error;
  };
  const Color black(0, 0, 0, 0);
  // Accepted lengths are a tag plus whole floats, 1 + 4n bytes: 1, 5 and 13 hold too few floats
  // and give black, 17 and 21 give a colour, while 16 and 22 fit no n and are errors.
  const Case cases[] = {
      {"missing key", std::nullopt, black, false},
      {"known colour", "AAAAgD8AAAA/AACAPgAAgD8=", Color(1, 0.5f, 0.25f, 1), false},
      {"21 bytes: first four floats", "AM3MzD3NzEw+mpmZPs3MzD4AAAA/", Color(0.1f, 0.2f, 0.3f, 0.4f),
       false},
      {"tag only", "AA==", black, false},
      {"one float", "AAAAgD8=", black, false},
      {"three floats", "AAAAgD8AAIA/AACAPw==", black, false},
      {"16 bytes", "AAAAAAAAAAAAAAAAAAAAAA==", black, true},
      {"22 bytes", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAA==", black, true},
      {"empty text", "", black, true},
      {"tag 1", "AQAAgD8AAIA/AACAPwAAgD8=", black, true},
      {"not Base64", "not a colour!", black, true},
      {"length not a multiple of 4", "AAAAgD8AAAA/AACAPgAAgD8", black, true},
      {"padding inside", "AA==AAAAgD8AAAA/AACAPgAA", black, true},
      {"bits under padding", "AB==", black, true},
      {"line break", "AAAAgD8AAAA/AACAPgAAgD8=\n", black, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryStore store;
    if (c.text) store.SetString("pait_car_7", *c.text);
    LogCapture log;
    EXPECT_EQ(ReadColor(store, "pait_car_7"), c.expected);
    auto lines = log.Take();
    EXPECT_EQ(ErrorLinesNaming(lines, "pait_car_7"), c.logs_error ? 1 : 0);
    // The total is checked as well, so an extra line about something else fails the case too.
    EXPECT_EQ(lines.size(), c.logs_error ? 1u : 0u);
    if (c.text) {
      EXPECT_EQ(store.GetString("pait_car_7"), *c.text) << "the stored text is never repaired";
    }
  }
}

}  // namespace
}  // namespace pl
