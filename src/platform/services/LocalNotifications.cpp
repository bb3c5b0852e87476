/*
 * Holds pending notifications in a list sorted by fire time and mirrors it to a JSON file.
 * Schedule stamps a fire time from the clock and inserts at the right place, Due cuts the expired
 * front off, and both save afterwards. Due relies on the sorting, so Load sorts again what it
 * reads. Nothing fires by itself: the owner has to call Due with the current time.
 */
#include "platform/services/LocalNotifications.h"

#include <algorithm>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"

namespace pl::services {

using nlohmann::json;
using std::chrono::system_clock;

namespace {

// About the year 2255: beyond any real fire time, and the clock's nanoseconds cannot overflow.
constexpr long long kMaxFireMs = 9'000'000'000'000LL;

// Fire times are stored in whole milliseconds, so a reloaded notification can differ from the
// scheduled one by less than a millisecond.
json ToJson(const Notification& n) {
  const auto fireMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(n.fireTime.time_since_epoch());
  const IconColor& c = n.smallIconColor;
  return {{"id", n.id},
          {"delay_s", n.delay.count()},
          {"title", n.title},
          {"message", n.message},
          {"ticker", n.ticker},
          {"sound", n.sound},
          {"vibrate", n.vibrate},
          {"light", n.light},
          {"small_icon", n.smallIcon},
          {"small_icon_color", {c.r, c.g, c.b, c.a}},
          {"large_icon", n.largeIcon},
          {"fire_time_ms", fireMs.count()}};
}

// nullopt for a record that is not one of ours.
std::optional<Notification> FromJson(const json& record) try {
  // A missing key or a value of the wrong type throws inside the JSON library, and the handler
  // around the whole function turns that into nullopt.
  Notification n;
  const json& id = record.at("id");
  const json& fireMs = record.at("fire_time_ms");
  // The type tests come before the reads they guard, and the limits are checked before narrowing
  // to int and before the clock conversion. The largest accepted time, 9e12 ms, is 9e18 ns, just
  // under the 64-bit limit of about 9.22e18.
  if (!id.is_number_integer() || id.get<long long>() < std::numeric_limits<int>::min() ||
      id.get<long long>() > std::numeric_limits<int>::max() || !fireMs.is_number_integer() ||
      fireMs.get<long long>() < -kMaxFireMs || fireMs.get<long long>() > kMaxFireMs) {
    return std::nullopt;
  }
  n.id = id.get<int>();
  n.fireTime = system_clock::time_point(std::chrono::duration_cast<system_clock::duration>(
      std::chrono::milliseconds(fireMs.get<std::int64_t>())));
  n.delay = std::chrono::seconds(record.at("delay_s").get<std::int64_t>());
  n.title = record.at("title").get<std::string>();
  n.message = record.at("message").get<std::string>();
  n.ticker = record.at("ticker").get<std::string>();
  n.sound = record.at("sound").get<bool>();
  n.vibrate = record.at("vibrate").get<bool>();
  n.light = record.at("light").get<bool>();
  n.smallIcon = record.at("small_icon").get<std::string>();
  const json& color = record.at("small_icon_color");
  // The size is checked first because indexing a const JSON array past its end is undefined.
  if (!color.is_array() || color.size() != 4) return std::nullopt;
  n.smallIconColor = {color[0].get<float>(), color[1].get<float>(), color[2].get<float>(),
                      color[3].get<float>()};
  n.largeIcon = record.at("large_icon").get<std::string>();
  return n;
} catch (const json::exception&) {
  return std::nullopt;
}

// One bad record rejects the whole document, so Load can set the file aside intact instead of
// dropping that record at the next save.
std::optional<std::vector<Notification>> ParseRecords(const json& document) {
  if (!document.is_object() || !document.contains("notifications")) return std::nullopt;
  const json& records = document.at("notifications");
  if (!records.is_array()) return std::nullopt;
  std::vector<Notification> parsed;
  for (const json& record : records) {
    std::optional<Notification> n = FromJson(record);
    if (!n) return std::nullopt;
    parsed.push_back(std::move(*n));
  }
  return parsed;
}

bool Sooner(const Notification& a, const Notification& b) { return a.fireTime < b.fireTime; }

}  // namespace

LocalNotifications::LocalNotifications(const std::filesystem::path& dataDir, Clock clock)
    : file_(dataDir, "notifications.json"), clock_(std::move(clock)) {
  if (!clock_) clock_ = [] { return system_clock::now(); };
  Load();
}

void LocalNotifications::Schedule(const Notification& notification) {
  Notification scheduled = notification;
  // Overwrites whatever fire time the caller filled in. A zero delay makes the notification due at
  // the next Due call whose time is not earlier than this clock reading.
  scheduled.fireTime = clock_() + notification.delay;
  std::erase_if(pending_, [&](const Notification& n) { return n.id == scheduled.id; });
  // upper_bound places it behind those with the same fire time, so ties keep their scheduling
  // order: a new 20 added to 10, 20, 30 goes between 20 and 30. The std::move only passes a
  // reference, so the search still sees the full value.
  pending_.insert(std::upper_bound(pending_.begin(), pending_.end(), scheduled, Sooner),
                  std::move(scheduled));
  Save();
}

std::vector<Notification> LocalNotifications::Due(system_clock::time_point now) {
  // Because the list is sorted, everything before the first later entry is due: with fire times 5,
  // 10, 15 and now at 10, the first two go and 15 stays.
  const auto firstLater = std::find_if(pending_.begin(), pending_.end(),
                                       [&](const Notification& n) { return n.fireTime > now; });
  std::vector<Notification> due(pending_.begin(), firstLater);
  // Leaves early so that a call with nothing due does not rewrite the file.
  if (due.empty()) return due;
  pending_.erase(pending_.begin(), firstLater);
  Save();
  return due;
}

void LocalNotifications::Load() {
  std::optional<json> document = file_.Load();
  if (!document) return;
  std::optional<std::vector<Notification>> pending = ParseRecords(*document);
  if (!pending) {
    file_.SetAside("not a notifications document");
    return;
  }
  // Stable, so notifications with equal fire times keep the order they had in the file.
  std::stable_sort(pending->begin(), pending->end(), Sooner);
  pending_ = std::move(*pending);
}

void LocalNotifications::Save() {
  // Starts as an array because an empty list must be written as [], not null, which ParseRecords
  // would refuse.
  json records = json::array();
  for (const Notification& n : pending_) records.push_back(ToJson(n));
  file_.Save(json{{"notifications", std::move(records)}});
}

}  // namespace pl::services
