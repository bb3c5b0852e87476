#include "platform/engine/Culture.h"

#include <unicode/datefmt.h>
#include <unicode/decimfmt.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <regex>

#include "platform/engine/Log.h"

namespace pl {

struct Culture::Formatters {
  std::mutex mutex;
  std::unique_ptr<icu::SimpleDateFormat> dateTime;
  std::unique_ptr<icu::DecimalFormat> number;
  std::string pattern;
  std::string zone;
  std::once_flag storedOnce;
  std::shared_ptr<Formatters> stored;
};

namespace {

std::string ToUtf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

bool IsPatternLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// Pattern letters that print a time zone in some form, such as its name or its offset.
bool IsZoneLetter(char16_t c) {
  return c == u'z' || c == u'Z' || c == u'O' || c == u'v' || c == u'V' || c == u'X' || c == u'x';
}

// Rewrites the unquoted fields of a pattern: each run of one letter goes through rewrite(letter,
// run length), which returns the replacement text.
template <typename Rewrite>
icu::UnicodeString RewriteFields(const icu::UnicodeString& pattern, Rewrite rewrite) {
  icu::UnicodeString out;
  bool quoted = false;
  int32_t i = 0;
  while (i < pattern.length()) {
    char16_t c = pattern.charAt(i);
    // A doubled quote, which stands for a literal apostrophe, toggles twice and so leaves the
    // state as it was.
    if (c == u'\'') quoted = !quoted;
    if (quoted || c == u'\'' || !IsPatternLetter(c)) {
      out.append(c);
      ++i;
      continue;
    }
    int32_t run = 1;
    while (i + run < pattern.length() && pattern.charAt(i + run) == c) ++run;
    out.append(rewrite(c, run));
    i += run;
  }
  return out;
}

// Uses RewriteFields only as a walker that skips quoted text; the rewritten pattern is dropped.
bool HasField(const icu::UnicodeString& pattern, char16_t letter) {
  bool found = false;
  RewriteFields(pattern, [&](char16_t c, int32_t run) {
    if (c == letter) found = true;
    return icu::UnicodeString(run, c, run);
  });
  return found;
}

// Narrow and plain no-break spaces become ordinary spaces, so typed text parses too.
icu::UnicodeString PlainSpaces(icu::UnicodeString pattern) {
  pattern.findAndReplace(icu::UnicodeString(char16_t{0x202F}), icu::UnicodeString(u' '));
  pattern.findAndReplace(icu::UnicodeString(char16_t{0x00A0}), icu::UnicodeString(u' '));
  return pattern;
}

// Empty when the format is not a SimpleDateFormat; callers treat that as having no pattern.
icu::UnicodeString PatternOf(icu::DateFormat* format) {
  icu::UnicodeString pattern;
  if (auto* simple = dynamic_cast<icu::SimpleDateFormat*>(format)) simple->toPattern(pattern);
  return pattern;
}

// Widens one- or two-letter years to four, so "M/d/yy" becomes "M/d/yyyy" and the century is
// always written out.
icu::UnicodeString ShortDatePattern(const icu::Locale& locale) {
  std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, locale));
  icu::UnicodeString pattern = format ? PatternOf(format.get()) : icu::UnicodeString();
  if (pattern.isEmpty()) return icu::UnicodeString(u"M/d/yyyy");
  return RewriteFields(pattern, [](char16_t c, int32_t run) {
    if (c == u'y' && run <= 2) return icu::UnicodeString(u"yyyy");
    return icu::UnicodeString(run, c, run);
  });
}

// Tries the medium style, then the long one, and takes the first that shows seconds. Dropping the
// zone from "h:mm:ss a z" leaves a trailing space, hence the trim.
icu::UnicodeString LongTimePattern(const icu::Locale& locale) {
  for (auto style : {icu::DateFormat::kMedium, icu::DateFormat::kLong}) {
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createTimeInstance(style, locale));
    if (!format) continue;
    icu::UnicodeString pattern = RewriteFields(PatternOf(format.get()), [](char16_t c, int32_t run) {
      return IsZoneLetter(c) ? icu::UnicodeString() : icu::UnicodeString(run, c, run);
    });
    pattern.trim();
    if (HasField(pattern, u's')) return pattern;
  }
  return icu::UnicodeString(u"HH:mm:ss");
}

// The caller owns the returned zone; MakeFormatters passes it to adoptTimeZone, which takes it
// over.
icu::TimeZone* MakeTimeZone(const std::string& id) {
  if (id.empty()) return icu::TimeZone::detectHostTimeZone();
  icu::TimeZone* zone = icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(id));
  // ICU answers an unrecognised id with its "unknown" zone rather than an error, so it has to be
  // compared.
  if (!zone || *zone == icu::TimeZone::getUnknown()) {
    Log::Warning("Unknown time zone \"" + id + "\": using the process's zone (check the zone id)");
    delete zone;
    return icu::TimeZone::detectHostTimeZone();
  }
  return zone;
}

}  // namespace

std::shared_ptr<Culture::Formatters> Culture::MakeFormatters(const std::string& name, const std::string& zone) {
  auto formatters = std::make_shared<Culture::Formatters>();
  formatters->zone = zone;
  icu::Locale locale(name.c_str());
  UErrorCode status = U_ZERO_ERROR;
  // Digits stay Latin in every culture, as the game's texts and parsing expect.
  locale.setKeywordValue("numbers", "latn", status);
  status = U_ZERO_ERROR;

  icu::UnicodeString pattern =
      PlainSpaces(ShortDatePattern(locale)) + icu::UnicodeString(u' ') + PlainSpaces(LongTimePattern(locale));
  auto dateTime = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
  if (U_FAILURE(status)) {
    Log::Error("Culture \"" + name + "\": no date-time format (" + u_errorName(status) +
               "); check that the ICU data is installed");
  } else {
    // Lenient about spaces and letter case in typed text, strict about the fields: a month 13
    // or a minute 99 is no time at all, not a moment some weeks on.
    dateTime->setLenient(true);
    dateTime->setCalendarLenient(false);
    dateTime->adoptTimeZone(MakeTimeZone(zone));
    formatters->dateTime = std::move(dateTime);
    formatters->pattern = ToUtf8(pattern);
  }

  status = U_ZERO_ERROR;
  std::unique_ptr<icu::NumberFormat> number(icu::NumberFormat::createInstance(locale, status));
  if (U_SUCCESS(status) && dynamic_cast<icu::DecimalFormat*>(number.get())) {
    formatters->number.reset(static_cast<icu::DecimalFormat*>(number.release()));
    formatters->number->setGroupingUsed(false);
    formatters->number->setMinimumFractionDigits(0);
    formatters->number->setRoundingMode(icu::DecimalFormat::kRoundHalfEven);
  } else {
    Log::Error("Culture \"" + name + "\": no number format (" + u_errorName(status) +
               "); check that the ICU data is installed");
  }
  return formatters;
}

namespace {

// Drops the encoding and modifier, so "de_DE.UTF-8" becomes "de_DE".
std::string LocaleFromPosix(std::string value) {
  size_t cut = value.find_first_of(".@");
  if (cut != std::string::npos) value.resize(cut);
  if (value.empty() || value == "C" || value == "POSIX") return "en_US";
  return value;
}

}  // namespace

Culture Culture::FromEnvironment() {
  // The first variable that is set and not empty decides; later ones are not consulted.
  for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return Culture(LocaleFromPosix(value));
  }
  return Culture("en_US");
}

// The formatters are built from name_, so name_ must be declared before formatters_ in the class.
Culture::Culture(std::string localeName, std::string timeZone)
    : name_(std::move(localeName)), formatters_(MakeFormatters(name_, timeZone)) {}

Culture::Culture(std::string localeName, std::shared_ptr<Formatters> formatters)
    : name_(std::move(localeName)), formatters_(std::move(formatters)) {}

const std::string& Culture::Name() const { return name_; }

Culture Culture::StoredForm() const {
  constexpr const char* kStoredLocale = "en_US";
  if (name_ == kStoredLocale) return *this;
  std::call_once(formatters_->storedOnce,
                 [&] { formatters_->stored = MakeFormatters(kStoredLocale, formatters_->zone); });
  return Culture(kStoredLocale, formatters_->stored);
}

std::string Culture::FormatStoredDateTime(TimePoint time) const { return StoredForm().FormatDateTime(time); }

std::optional<Culture::TimePoint> Culture::ParseStoredDateTime(const std::string& text) const {
  // Only the exact stored shape is read as the stored form: read leniently, "12.11.2026 15:23:07"
  // (the 12th of November in de_DE) could pass for the 11th of December.
  static const std::regex kStoredShape(R"(\s*\d{1,2}/\d{1,2}/\d{4} \d{1,2}:\d{2}:\d{2} [AP]M\s*)");
  if (std::regex_match(text, kStoredShape))
    if (auto time = StoredForm().ParseDateTime(text)) return time;
  return ParseDateTime(text);
}

std::string Culture::DateTimePattern() const { return formatters_->pattern; }

std::string Culture::FormatDateTime(TimePoint time) const {
  // Floor rather than truncation keeps times before the epoch in order: half a millisecond before
  // it gives -1, not 0.
  auto millis = std::chrono::floor<std::chrono::milliseconds>(time.time_since_epoch()).count();
  std::lock_guard lock(formatters_->mutex);
  if (!formatters_->dateTime) return {};
  icu::UnicodeString text;
  formatters_->dateTime->format(static_cast<UDate>(millis), text);
  return ToUtf8(text);
}

std::optional<Culture::TimePoint> Culture::ParseDateTime(const std::string& text) const {
  icu::UnicodeString input = icu::UnicodeString::fromUTF8(text);
  input.trim();
  if (input.isEmpty()) return std::nullopt;
  UDate millis;
  {
    std::lock_guard lock(formatters_->mutex);
    if (!formatters_->dateTime) return std::nullopt;
    icu::ParsePosition position(0);
    millis = formatters_->dateTime->parse(input, position);
    // The whole text must be consumed, so a valid time followed by other characters is rejected.
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) return std::nullopt;
  }
  // The clock's ticks cover a few centuries only; anything past them is not a usable time.
  using std::chrono::milliseconds;
  const double limit = static_cast<double>(
      std::chrono::duration_cast<milliseconds>(TimePoint::duration::max()).count());
  // Checked before the cast, because converting NaN or an out-of-range double to an integer is
  // undefined, and a larger count would overflow the clock's ticks.
  if (!std::isfinite(millis) || std::abs(millis) >= limit) return std::nullopt;
  return TimePoint(std::chrono::duration_cast<TimePoint::duration>(
      milliseconds(static_cast<int64_t>(millis))));
}

std::string Culture::FormatNumber(double value, int maxFractionDigits) const {
  // Limits the digits to 0 to 15. With 2 digits, -0.004 scales to 0.4 in the test below and is
  // replaced by zero.
  int digits = maxFractionDigits < 0 ? 0 : (maxFractionDigits > 15 ? 15 : maxFractionDigits);
  // A value that rounds to zero reads "0", not "-0".
  if (std::abs(value) * std::pow(10.0, digits) <= 0.5) value = 0.0;
  std::lock_guard lock(formatters_->mutex);
  if (!formatters_->number) return std::to_string(value);
  // Set under the same lock as the format call; otherwise another thread could change the digits
  // in between.
  formatters_->number->setMaximumFractionDigits(digits);
  icu::UnicodeString text;
  formatters_->number->format(value, text);
  return ToUtf8(text);
}

// Writes an optional sign, days only when there are some, then a 24-hour clock: -90061 seconds
// gives "-1.01:01:01".
std::string Culture::FormatTimeSpan(std::chrono::seconds span) {
  int64_t count = span.count();
  // Negating the smallest int64_t would overflow, so one is added before negating and restored in
  // unsigned arithmetic: -5 becomes 4, then 5.
  uint64_t total = count < 0 ? uint64_t(-(count + 1)) + 1 : uint64_t(count);
  uint64_t days = total / 86400;
  unsigned hours = unsigned(total / 3600 % 24);
  unsigned minutes = unsigned(total / 60 % 60);
  unsigned seconds = unsigned(total % 60);
  char clock[16];
  std::snprintf(clock, sizeof clock, "%02u:%02u:%02u", hours, minutes, seconds);
  std::string text = count < 0 ? "-" : "";
  if (days > 0) text += std::to_string(days) + ".";
  return text + clock;
}

}  // namespace pl
