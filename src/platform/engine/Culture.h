#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace pl {

// The device culture's date-time and number text, from ICU's locale data. A value object:
// copies share their formatters, and every call is safe from any thread.
class Culture {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  // From LC_ALL, then LC_TIME, then LANG ("de_DE.UTF-8" -> "de_DE"); "C", "POSIX" or none
  // give "en_US". Local time is the process's zone (TZ).
  static Culture FromEnvironment();

  // localeName like "de_DE"; timeZone an IANA id such as "UTC", empty for the process's zone.
  explicit Culture(std::string localeName, std::string timeZone = {});

  const std::string& Name() const;

  // The general date-time form: short date with a four-digit year, one space, long time to
  // the whole second (e.g. "3/7/2024 2:05:09 PM" in en_US), in local time.
  std::string FormatDateTime(TimePoint time) const;
  // Reads the FormatDateTime form back as local time; nullopt when the text is not one.
  std::optional<TimePoint> ParseDateTime(const std::string& text) const;
  std::string DateTimePattern() const;

  // The one form a stored date takes whatever the device's culture: en_US's FormatDateTime
  // form ("12/31/2026 3:20:52 PM") in this culture's time zone.
  std::string FormatStoredDateTime(TimePoint time) const;
  // Reads the stored form; a text not in it (a save written in this culture's own form by an
  // earlier version) is read in this culture's form.
  std::optional<TimePoint> ParseStoredDateTime(const std::string& text) const;

  // The default number text: no grouping, the culture's decimal separator, at most
  // maxFractionDigits digits after it (rounded half to even), no trailing zeros.
  std::string FormatNumber(double value, int maxFractionDigits) const;

  // The constant span form [-][d.]hh:mm:ss, e.g. "23:59:58", "1.00:00:00", "-00:00:05".
  static std::string FormatTimeSpan(std::chrono::seconds span);

 private:
  struct Formatters;
  static std::shared_ptr<Formatters> MakeFormatters(const std::string& name, const std::string& zone);
  Culture(std::string localeName, std::shared_ptr<Formatters> formatters);
  // en_US in this culture's zone, made on first use and shared by the copies.
  Culture StoredForm() const;

  std::string name_;
  std::shared_ptr<Formatters> formatters_;
};

}  // namespace pl
