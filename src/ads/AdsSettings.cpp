/*
 * Turns the settings JSON into per-platform lists of floors and answers id lookups on them.
 * FromJson first parses the ad units into a table by name, then builds both platform options,
 * replacing each floor's unit name with a shared pointer from that table. The id getters pick the
 * running platform's option and let IdOf find the floor. Broken input is logged and skipped, so a
 * partly wrong file still yields its usable floors. ToJson writes the same format back, with unit
 * names of its own.
 */
#include "ads/AdsSettings.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/TextFile.h"

namespace pl {
namespace {

using Floor = AdsSettings::PlatformOption::Floor;
using FloorType = AdsSettings::FloorType;

// The types ParseFloorType can recognise by name. A new enumerator needs an entry here, a case in
// FloorTypeName and a wider numeric range in ParseFloorType.
constexpr FloorType kFloorTypes[] = {FloorType::high, FloorType::medium, FloorType::low,
                                     FloorType::automatic};

// The fields of AdUnit with their names in the file.
constexpr std::pair<const char*, std::string AdUnit::*> kUnitFields[] = {
    {"InterstitialID", &AdUnit::InterstitialID}, {"BannerID", &AdUnit::BannerID},
    {"RewardedID", &AdUnit::RewardedID},         {"NativeID", &AdUnit::NativeID},
    {"AppOpenID", &AdUnit::AppOpenID}};

void Warn(const std::string& what) { Log::Warning("Ad settings: " + what); }

// With no current engine the answer is Android, so lookups made then read androidAdSetting.
RuntimePlatform RunningPlatform() {
  Engine* e = Engine::CurrentOrNull();
  return e ? e->app().platform() : RuntimePlatform::Android;
}

// Accepts the exact lower-case name or the enum's number: "medium" and 1 both give medium, while
// "Medium", 4 and 1.0 give nothing. The range is checked on the wide integer before the cast, so
// an out-of-range number cannot become an invalid enum value.
std::optional<FloorType> ParseFloorType(const nlohmann::json& value) {
  if (value.is_string()) {
    for (FloorType t : kFloorTypes)
      if (value.get<std::string>() == AdsSettings::FloorTypeName(t)) return t;
  } else if (value.is_number_integer()) {
    auto n = value.get<long long>();
    if (n >= 0 && n <= 3) return static_cast<FloorType>(n);
  }
  return std::nullopt;
}

// The member pointer chooses which id to read, so one search serves every ad format. The first
// floor of the type decides: if it has no ad unit the result is "", even when a later floor of the
// same type has one.
std::string IdOf(const AdsSettings::PlatformOption* option, FloorType floorType,
                 std::string AdUnit::*field) {
  if (!option) return "";
  for (const Floor& floor : option->floors) {
    if (floor.floorType != floorType) continue;
    return floor.adUnit ? (*floor.adUnit).*field : "";
  }
  return "";
}

using UnitTable = std::map<std::string, std::shared_ptr<const AdUnit>>;

// A file without "adUnits" gives an empty table silently; only a value of the wrong kind is
// logged. A bad field costs just that field, and the unit keeps its other ids.
UnitTable ParseUnits(const nlohmann::json& doc) {
  UnitTable units;
  auto it = doc.find("adUnits");
  if (it == doc.end()) return units;
  if (!it->is_object()) {
    Warn("\"adUnits\" must be an object of named ad units; no ad units loaded");
    return units;
  }
  for (const auto& [name, body] : it->items()) {
    if (!body.is_object()) {
      Warn("ad unit \"" + name + "\" must be an object; left out");
      continue;
    }
    auto unit = std::make_shared<AdUnit>();
    for (const auto& [key, field] : kUnitFields) {
      auto f = body.find(key);
      if (f == body.end()) continue;
      if (f->is_string())
        (*unit).*field = f->get<std::string>();
      else
        Warn("ad unit \"" + name + "\": \"" + key + "\" must be text; left empty");
    }
    // The unit is filled in before it goes into the table as a pointer to const; floors that name
    // it share this one object.
    units[name] = std::move(unit);
  }
  return units;
}

// An absent platform key means no floors and no warning; a key that is present but lacks a
// "floors" array is logged. The units table must already be complete, because names are resolved
// here.
AdsSettings::PlatformOption ParseOption(const nlohmann::json& doc, const char* key,
                                             const UnitTable& units) {
  AdsSettings::PlatformOption option;
  auto it = doc.find(key);
  if (it == doc.end()) return option;
  // Points into doc to avoid copying the array, so it is valid only while doc lives.
  const nlohmann::json* floors = nullptr;
  if (it->is_object()) {
    auto f = it->find("floors");
    if (f != it->end() && f->is_array()) floors = &*f;
  }
  if (!floors) {
    Warn(std::string("\"") + key + "\" must hold a \"floors\" array; it has no floors");
    return option;
  }
  int index = 0;
  for (const auto& entry : *floors) {
    // The index advances for skipped entries too, so warnings give the zero-based position in the
    // file. If entry 1 is not an object, the next one is still reported as floor 2, though it
    // becomes the second floor kept.
    std::string where = std::string(key) + " floor " + std::to_string(index++);
    if (!entry.is_object()) {
      Warn(where + " must be an object; left out");
      continue;
    }
    Floor floor;
    if (auto t = entry.find("floorType"); t != entry.end()) {
      if (auto parsed = ParseFloorType(*t))
        floor.floorType = *parsed;
      else
        Warn(where + ": unknown \"floorType\"; use high, medium, low or automatic (kept automatic)");
    }
    auto u = entry.find("adUnit");
    if (u != entry.end() && u->is_string()) {
      auto found = units.find(u->get<std::string>());
      if (found != units.end())
        floor.adUnit = found->second;
      else
        Warn(where + ": ad unit \"" + u->get<std::string>() + "\" is not in \"adUnits\"; its ids are empty");
    } else {
      Warn(where + " names no \"adUnit\"; its ids are empty");
    }
    // Reached even when the type or unit was bad. Such a floor still counts in searches by type
    // and then answers with empty ids.
    option.floors.push_back(std::move(floor));
  }
  return option;
}

}  // namespace

// The result points into this settings object, so it must not be kept longer than the settings.
const AdsSettings::PlatformOption* AdsSettings::OptionFor(RuntimePlatform platform) const {
  switch (platform) {
    case RuntimePlatform::IPhonePlayer:
    case RuntimePlatform::Editor:
      return &iOSAdSetting;
    case RuntimePlatform::Android:
      return &androidAdSetting;
    case RuntimePlatform::LinuxPlayer:
      return nullptr;
  }
  return nullptr;
}

std::vector<Floor> AdsSettings::GetAvailableFloors() const {
  RuntimePlatform platform = RunningPlatform();
  Log::Info(Application::PlatformName(platform));
  const PlatformOption* option = OptionFor(platform);
  if (!option) return {};
  // Sorts a copy, leaving the stored order that the id getters search by. Floors low, high A, high
  // B come back as high A, high B, low.
  std::vector<Floor> floors = option->floors;
  std::stable_sort(floors.begin(), floors.end(), [](const Floor& a, const Floor& b) {
    return static_cast<int>(a.floorType) < static_cast<int>(b.floorType);
  });
  return floors;
}

// Like the four getters after it, works out the platform on each call and returns "" when the
// platform has no option, no floor has the type, or the floor has no unit.
std::string AdsSettings::GetInterstitialAdUnitId(FloorType floorType) const {
  return IdOf(OptionFor(RunningPlatform()), floorType, &AdUnit::InterstitialID);
}
std::string AdsSettings::GetBannerAdUnitId(FloorType floorType) const {
  return IdOf(OptionFor(RunningPlatform()), floorType, &AdUnit::BannerID);
}
std::string AdsSettings::GetRewardedAdUnitId(FloorType floorType) const {
  return IdOf(OptionFor(RunningPlatform()), floorType, &AdUnit::RewardedID);
}
std::string AdsSettings::GetNativeAdUnitId(FloorType floorType) const {
  return IdOf(OptionFor(RunningPlatform()), floorType, &AdUnit::NativeID);
}
std::string AdsSettings::GetAppOpenAdUnitId(FloorType floorType) const {
  return IdOf(OptionFor(RunningPlatform()), floorType, &AdUnit::AppOpenID);
}

const char* AdsSettings::FloorTypeName(FloorType floorType) {
  switch (floorType) {
    case FloorType::high: return "high";
    case FloorType::medium: return "medium";
    case FloorType::low: return "low";
    case FloorType::automatic: return "automatic";
  }
  return "automatic";
}

AdsSettings AdsSettings::FromJson(std::string_view text) {
  AdsSettings settings;
  // Parsing runs with exceptions off: malformed text gives a discarded value, which is not an
  // object, so the check below covers both bad syntax and a wrong top-level type.
  auto doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (!doc.is_object()) {
    Warn("the file is not a JSON object; no floors on any platform");
    return settings;
  }
  UnitTable units = ParseUnits(doc);
  settings.iOSAdSetting = ParseOption(doc, "iOSAdSetting", units);
  settings.androidAdSetting = ParseOption(doc, "androidAdSetting", units);
  return settings;
}

AdsSettings AdsSettings::Load(const std::filesystem::path& file) {
  auto text = ReadTextFile(file);
  if (!text) {
    Warn("no file at " + file.string() + "; no floors on any platform");
    return {};
  }
  return FromJson(*text);
}

std::string AdsSettings::ToJson() const {
  // Units are shared between floors; each is written once under a generated name.
  nlohmann::json units = nlohmann::json::object();
  // Keyed by address, not content: floors sharing one unit object share one entry, while equal but
  // separate objects get an entry each.
  std::map<const AdUnit*, std::string> names;
  auto option = [&](const PlatformOption& o) {
    nlohmann::json floors = nlohmann::json::array();
    for (const Floor& floor : o.floors) {
      nlohmann::json entry{{"floorType", FloorTypeName(floor.floorType)}};
      if (floor.adUnit) {
        // The name is built before the insertion, so numbering starts at 0, and it is discarded if
        // the unit is already known. Floors using units A, B, A get unit0, unit1, unit0.
        auto [it, added] = names.try_emplace(floor.adUnit.get(), "unit" + std::to_string(names.size()));
        if (added) {
          nlohmann::json unit;
          for (const auto& [key, field] : kUnitFields) unit[key] = (*floor.adUnit).*field;
          units[it->second] = std::move(unit);
        }
        entry["adUnit"] = it->second;
      }
      floors.push_back(std::move(entry));
    }
    return nlohmann::json{{"floors", std::move(floors)}};
  };
  nlohmann::json doc;
  doc["iOSAdSetting"] = option(iOSAdSetting);
  doc["androidAdSetting"] = option(androidAdSetting);
  // Must follow both option calls, which add to units as they meet new ones.
  doc["adUnits"] = std::move(units);
  return doc.dump();
}

}  // namespace pl
