/*
 * Checks how times, numbers and time spans are turned into text for a culture, and that date-time
 * text parses back to the same second. Most tests build a Culture from a locale and a fixed zone,
 * so results do not depend on the machine; the exceptions set the process environment through
 * EnvGuard, which restores it. Times are written as UTC seconds, and text carries whole seconds,
 * so comparisons allow for a lost fraction.
 */
#include <gtest/gtest.h>
#include <unicode/locid.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Culture.h"
#include "platform/engine/WallClock.h"

namespace pl {
namespace {

using namespace std::chrono_literals;
using TimePoint = std::chrono::system_clock::time_point;

// 2024-03-07 14:05:09 UTC.
const TimePoint kAfternoon{1709820309s};

// Sets or clears environment variables for one test, putting the old values back after.
class EnvGuard {
 public:
  // The old value is saved the first time a name is set, so setting TZ twice in one test still
  // restores what was there before the test. A null value clears the variable.
  void Set(const char* name, const char* value) {
    if (!saved_.count(name)) {
      const char* old = std::getenv(name);
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  // A saved nullopt means the variable did not exist, so it is removed rather than set to an empty
  // text.
  ~EnvGuard() {
    for (auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST(Culture, DateTimeTextPerCulture) {
  struct Case { const char* locale; TimePoint time; const char* text; };
  // The 999 ms case shows that the fraction is cut, as rounding would give second 10. The midnight
  // cases differ by clock: hour 12 with AM in en_US, hour 00 in de_DE.
  const Case cases[] = {
      {"en_US", kAfternoon, "3/7/2024 2:05:09 PM"},
      {"en_US", kAfternoon + 999ms, "3/7/2024 2:05:09 PM"},
      {"en_US", TimePoint(1704067200s), "1/1/2024 12:00:00 AM"},
      {"de_DE", kAfternoon, "07.03.2024 14:05:09"},
      {"de_DE", TimePoint(1704067200s), "01.01.2024 00:00:00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Culture(c.locale, "UTC").FormatDateTime(c.time), c.text) << c.locale;
  }
  EXPECT_EQ(Culture("en_US").DateTimePattern(), "M/d/yyyy h:mm:ss a");
  EXPECT_EQ(Culture("de_DE").DateTimePattern(), "dd.MM.yyyy HH:mm:ss");
}

TEST(Culture, DateTimeRoundTripDropsTheFraction) {
  // Covers a fraction, the epoch, a midnight at New Year, and the last second of 2099 in UTC,
  // which is already 2100 in Berlin.
  const TimePoint times[] = {kAfternoon + 250ms, TimePoint(0s), TimePoint(1704067200s),
                             TimePoint(4102444799s)};
  for (const char* locale : {"en_US", "de_DE", "ja_JP", "ko_KR"}) {
    for (const char* zone : {"UTC", "Europe/Berlin"}) {
      Culture culture(locale, zone);
      for (TimePoint time : times) {
        std::string text = culture.FormatDateTime(time);
        std::optional<TimePoint> back = culture.ParseDateTime(text);
        // Must stop here on failure, because the next line dereferences the result.
        ASSERT_TRUE(back.has_value()) << locale << " " << zone << " " << text;
        EXPECT_EQ(*back, std::chrono::floor<std::chrono::seconds>(time)) << locale << " " << text;
      }
    }
  }
}

TEST(Culture, ParseRejectsWhatIsNotADateTime) {
  Culture english("en_US", "UTC");
  // Among these are a date without a time, text after a valid date-time, the German layout under
  // an English culture, bytes that are not UTF-8, and a five-digit year.
  const char* bad[] = {"", "   ", "garbage", "3/7/2024", "3/7/2024 2:05:09 PM trailing",
                       "07.03.2024 14:05:09", "\xff\xfe\x80", "1/1/99999 1:00:00 AM"};
  for (const char* text : bad) EXPECT_FALSE(english.ParseDateTime(text).has_value()) << text;
  // Spaces around the text are accepted, unlike any other extra characters tried above.
  EXPECT_EQ(english.ParseDateTime("  3/7/2024 2:05:09 PM "), kAfternoon);
}

// Fields out of range are no date-time, not a moment rolled over into another month.
TEST(Culture, ParseRejectsImpossibleFields) {
  struct Case { const char* locale; const char* text; };
  // One field is wrong in each: month 13, minute 99, day 40, 30 February, hour 13 beside PM,
  // second 60, 31 April and hour 24.
  const Case cases[] = {
      {"en_US", "13/45/2026 4:35:39 PM"}, {"en_US", "12/24/2026 4:99:39 PM"},
      {"en_US", "12/40/2026 4:35:39 PM"}, {"en_US", "2/30/2026 4:35:39 PM"},
      {"en_US", "12/24/2026 13:35:39 PM"}, {"en_US", "12/24/2026 4:35:60 PM"},
      {"de_DE", "31.04.2026 10:00:00"},   {"de_DE", "24.12.2026 24:00:00"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(Culture(c.locale, "UTC").ParseDateTime(c.text).has_value()) << c.locale << " " << c.text;
  }
  // 29 February exists in 2024, so day limits have to follow the calendar and not a fixed table.
  EXPECT_TRUE(Culture("en_US", "UTC").ParseDateTime("2/29/2024 4:35:39 PM").has_value());
}

// Whatever culture the device has, the text the game writes must read back.
TEST(Culture, EveryCultureReadsBackWhatItWrote) {
  // The last moment is 23:59:59 UTC on 31 December 2024, which is 00:59:59 on 1 January 2025 in
  // Berlin, so the local date falls in the next year.
  const TimePoint times[] = {kAfternoon, TimePoint(1704067200s), TimePoint(1735689599s)};
  int32_t count = 0;
  const icu::Locale* locales = icu::Locale::getAvailableLocales(count);
  // A low count would mean the locale data did not load and that the loop proves little.
  ASSERT_GT(count, 100);
  for (int32_t i = 0; i < count; ++i) {
    std::string locale = locales[i].getName();
    Culture culture(locale, "Europe/Berlin");
    for (TimePoint time : times) {
      std::string text = culture.FormatDateTime(time);
      // An empty result compares unequal to a time, so a failed parse is reported and the loop
      // goes on.
      EXPECT_EQ(culture.ParseDateTime(text), time) << locale << " \"" << text << "\"";
    }
  }
}

// The first launch stores "now minus one day"; reading it back and adding the day must give
// now again to the second, also across a daylight-saving change.
TEST(Culture, MinusOneDayComesBackAsNow) {
  struct Case { const char* locale; const char* zone; TimePoint now; };
  const Case cases[] = {
      {"en_US", "UTC", kAfternoon + 400ms},
      {"de_DE", "UTC", kAfternoon},
      {"de_DE", "Europe/Berlin", TimePoint(1711886400s)},  // 2024-03-31 12:00 UTC, after the change
  };
  for (const Case& c : cases) {
    WallClock clock;
    clock.SetFixed(c.now);
    Culture culture(c.locale, c.zone);
    std::string stored = culture.FormatDateTime(clock.Now() - 24h);
    std::optional<TimePoint> last = culture.ParseDateTime(stored);
    ASSERT_TRUE(last.has_value()) << stored;
    auto remaining = *last + 24h - clock.Now();
    // Storing cuts the fraction, so the result may fall short by under a second: now at .400 gives
    // -0.4 s. It must not be positive, or the day would seem not yet over.
    EXPECT_LE(remaining, 0s) << c.locale << " " << c.zone;
    EXPECT_GT(remaining, -1s) << c.locale << " " << c.zone;
  }
}

TEST(Culture, LocalTimeFollowsTheProcessZone) {
  EnvGuard env;
  // No zone is passed to the culture, so it takes the process zone. A new Culture is built after
  // each change; Tokyo is nine hours ahead, which turns 14:05 into 23:05.
  env.Set("TZ", "Asia/Tokyo");
  EXPECT_EQ(Culture("de_DE").FormatDateTime(kAfternoon), "07.03.2024 23:05:09");
  env.Set("TZ", "UTC");
  EXPECT_EQ(Culture("de_DE").FormatDateTime(kAfternoon), "07.03.2024 14:05:09");
}

TEST(Culture, NameFromEnvironment) {
  struct Case { const char* all; const char* time; const char* lang; const char* name; };
  // LC_ALL comes before LC_TIME and LC_TIME before LANG, with an empty value treated as unset. The
  // encoding and the @ modifier are cut off. "C" in LC_ALL ends the search even though LC_TIME
  // names a locale, and C, POSIX or nothing at all gives en_US.
  const Case cases[] = {
      {"de_DE.UTF-8", "fr_FR.UTF-8", "en_GB.UTF-8", "de_DE"},
      {nullptr, "fr_FR.UTF-8", "en_GB.UTF-8", "fr_FR"},
      {"", "", "en_GB.UTF-8", "en_GB"},
      {nullptr, nullptr, "sr_RS@latin", "sr_RS"},
      {"C", "de_DE", nullptr, "en_US"},
      {nullptr, nullptr, "POSIX", "en_US"},
      {nullptr, nullptr, nullptr, "en_US"},
  };
  for (const Case& c : cases) {
    // Declared inside the loop so that each case starts from the original environment.
    EnvGuard env;
    env.Set("LC_ALL", c.all);
    env.Set("LC_TIME", c.time);
    env.Set("LANG", c.lang);
    EXPECT_EQ(Culture::FromEnvironment().Name(), c.name);
  }
}

TEST(Culture, UnknownLocaleStillFormats) {
  Culture odd("xx_not-a-locale!!", "UTC");
  std::string text = odd.FormatDateTime(kAfternoon);
  EXPECT_FALSE(text.empty());
  // An unrecognised name need not give a particular layout, but the text must still read back.
  EXPECT_EQ(odd.ParseDateTime(text), kAfternoon);
}

TEST(Culture, DefaultNumberText) {
  struct Case { const char* locale; double value; int digits; const char* text; };
  // There is no digit grouping, trailing zeros are dropped, and exact halves go to the even digit:
  // 0.125 gives 0.12 and -3.25 gives -3.2. The double nearest 0.135 is slightly above the half, so
  // it rounds up. A result of zero loses its minus sign.
  const Case cases[] = {
      {"en_US", 1234567.891, 2, "1234567.89"},
      {"de_DE", 1234567.891, 2, "1234567,89"},
      {"de_DE", 12.5, 2, "12,5"},
      {"en_US", 2.0, 2, "2"},
      {"en_US", 0.125, 2, "0.12"},
      {"en_US", 0.135, 2, "0.14"},
      {"en_US", -3.25, 1, "-3.2"},
      {"en_US", -0.001, 2, "0"},
      // An odometer total truncated to two decimals in single precision.
      {"de_DE", static_cast<float>(0.29f), 2, "0,29"},
      {"en_US", 7.5, 0, "8"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Culture(c.locale).FormatNumber(c.value, c.digits), c.text) << c.locale << " " << c.value;
  }
}

TEST(Culture, TimeSpanText) {
  struct Case { long long seconds; const char* text; };
  // The day part appears once a full day is reached, and a minus sign stands once in front: -90061
  // is minus one day, one hour, one minute and one second.
  const Case cases[] = {
      {86398, "23:59:58"}, {86400, "1.00:00:00"}, {-5, "-00:00:05"},     {0, "00:00:00"},
      {-90061, "-1.01:01:01"}, {864001, "10.00:00:01"}, {59, "00:00:59"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Culture::FormatTimeSpan(std::chrono::seconds(c.seconds)), c.text) << c.seconds;
  }
}

TEST(Culture, OneCultureServesManyThreads) {
  Culture culture("de_DE", "UTC");
  Culture copy = culture;
  std::vector<std::thread> threads;
  // Each thread counts in its own element, so no lock is needed; the counts are read after the
  // joins.
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      // Even threads share one object and odd threads share its copy, so both sharing and copying
      // are exercised at the same time.
      const Culture& mine = t % 2 ? copy : culture;
      for (int i = 0; i < 300; ++i) {
        // Steps of one hour and seven seconds keep the threads on changing hours, minutes and
        // dates.
        TimePoint time = kAfternoon + std::chrono::seconds(i * 3607);
        if (mine.ParseDateTime(mine.FormatDateTime(time)) != time) ++failures[t];
        if (mine.FormatNumber(i + 0.5, 1) != std::to_string(i) + ",5") ++failures[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace pl
