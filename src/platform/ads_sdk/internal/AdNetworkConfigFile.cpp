/*
 * Turns the JSON configuration file into settings structs, and the ad settings back into JSON.
 * Read yields a top-level object or nothing; ParseAds and ParseConsent then each start from a
 * struct of built-in defaults and let a Fields helper overwrite what the object validly names. A
 * problem with one field logs a warning and clears the caller's clean flag, while parsing goes on
 * with the rest. Ad units are layered: built-in values, then the default entry, then the unit's
 * own fields. AdsToJson leaves out the consent section.
 */
#include "platform/ads_sdk/internal/AdNetworkConfigFile.h"

#include <initializer_list>

#include "platform/engine/Log.h"
#include "platform/engine/TextFile.h"

namespace pl::ads::detail {

using nlohmann::json;

namespace {

// Field reading with warnings that name the file and the field path.
struct Fields {
  const std::string& source;
  // Refers to the caller's flag and is only ever lowered, so the caller sets it to true
  // beforehand.
  bool& clean;

  void Warn(const std::string& where, const std::string& what) {
    clean = false;
    Log::Warning("Ad network config '" + source + "': " + where + ": " + what);
  }

  // Warns about keys that are not in the list, so that a misspelt key does not go unnoticed.
  bool Object(const json& value, const std::string& where,
              std::initializer_list<const char*> known) {
    // An unknown key warns but still returns true, so the known ones are read; false is kept for
    // values that are no object at all.
    if (!value.is_object()) {
      Warn(where, "expected an object; ignored");
      return false;
    }
    for (const auto& [key, item] : value.items()) {
      bool found = false;
      for (const char* k : known) found = found || key == k;
      if (!found) Warn(where + "." + key, "unknown key; ignored");
    }
    return true;
  }

  void Bool(const json& obj, const char* key, const std::string& where, bool& out) {
    // An absent key is no problem: out keeps its built-in or inherited value. The test is also
    // needed because the const operator[] of the JSON library requires an existing key.
    if (!obj.contains(key)) return;
    const json& v = obj[key];
    if (v.is_boolean()) {
      out = v.get<bool>();
    } else {
      Warn(where + "." + key, "expected true or false; kept " + std::string(out ? "true" : "false"));
    }
  }

  void Millis(const json& obj, const char* key, const std::string& where, int& out) {
    if (!obj.contains(key)) return;
    const json& v = obj[key];
    // The range is tested as long long before narrowing to int, as 4294967296 could otherwise
    // shrink to 0 and pass. 0 and 3600000 are accepted; -1 is refused, and so is 250.0, because it
    // parses as a floating-point number.
    if (v.is_number_integer() && v.get<long long>() >= 0 && v.get<long long>() <= 3600000) {
      out = v.get<int>();
    } else {
      Warn(where + "." + key, "expected milliseconds from 0 to 3600000; kept " +
                                  std::to_string(out));
    }
  }

  void Text(const json& obj, const char* key, const std::string& where, std::string& out) {
    if (!obj.contains(key)) return;
    const json& v = obj[key];
    if (v.is_string()) {
      out = v.get<std::string>();
    } else {
      Warn(where + "." + key, "expected a string; ignored");
    }
  }

  void Number(const json& obj, const char* key, const std::string& where, double& out) {
    if (!obj.contains(key)) return;
    const json& v = obj[key];
    if (v.is_number()) {
      out = v.get<double>();
    } else {
      Warn(where + "." + key, "expected a number; ignored");
    }
  }

  void Status(const json& obj, const char* key, const std::string& where, ConsentStatus& out) {
    if (!obj.contains(key)) return;
    const json& v = obj[key];
    // Checked before the cast so that no number outside the four statuses is stored; 3 passes, 4
    // and "2" do not.
    if (v.is_number_integer() && v.get<long long>() >= 0 && v.get<long long>() <= 3) {
      out = static_cast<ConsentStatus>(v.get<int>());
    } else {
      Warn(where + "." + key,
           "expected 0 unknown, 1 not required, 2 required or 3 obtained; ignored");
    }
  }

  void Image(const json& obj, const char* key, const std::string& where,
             const std::filesystem::path& baseDir, AdImage& out) {
    if (!obj.contains(key)) return;
    const json& v = obj[key];
    std::string at = where + "." + key;
    if (!Object(v, at, {"path", "color"})) return;
    if (v.contains("path")) {
      std::string path;
      Text(v, "path", at, path);
      // A relative path is joined to baseDir and tidied, so cfg and ../img/a.png give img/a.png;
      // an absolute one replaces baseDir. An empty path keeps the image's current one.
      if (!path.empty()) out.path = (baseDir / path).lexically_normal().string();
    }
    if (v.contains("color")) {
      const json& c = v["color"];
      // All components are checked before any is stored, so a bad colour leaves the old one whole.
      // A path read above stays in effect either way.
      bool ok = c.is_array() && (c.size() == 3 || c.size() == 4);
      for (std::size_t i = 0; ok && i < c.size(); ++i) {
        ok = c[i].is_number() && c[i].get<double>() >= 0.0 && c[i].get<double>() <= 1.0;
      }
      if (!ok) {
        Warn(at + ".color", "expected [r, g, b] or [r, g, b, a] with values from 0 to 1; ignored");
        return;
      }
      // With three values alpha is 1, so [1, 0, 0] becomes opaque red.
      out.color = {c[0].get<float>(), c[1].get<float>(), c[2].get<float>(),
                   c.size() == 4 ? c[3].get<float>() : 1.0f};
    }
  }

  void Native(const json& obj, const std::string& where, const std::filesystem::path& baseDir,
              NativeAdContent& out) {
    if (!obj.contains("native")) return;
    const json& v = obj["native"];
    std::string at = where + ".native";
    if (!Object(v, at,
                {"headline", "callToAction", "advertiser", "icon", "adChoicesLogo",
                 "refusedRegistrations"})) {
      return;
    }
    Text(v, "headline", at, out.headline);
    Text(v, "callToAction", at, out.callToAction);
    Text(v, "advertiser", at, out.advertiser);
    Image(v, "icon", at, baseDir, out.icon);
    Image(v, "adChoicesLogo", at, baseDir, out.adChoicesLogo);
    if (v.contains("refusedRegistrations")) {
      const json& list = v["refusedRegistrations"];
      if (!list.is_array()) {
        Warn(at + ".refusedRegistrations", "expected a list of asset names; ignored");
        return;
      }
      // A valid list replaces the inherited one instead of adding to it: with icon in the default
      // entry, ["headline"] here refuses just headline, and [] refuses nothing. Clearing comes
      // after the shape check, so a value that is no list keeps the inherited set.
      out.refusedRegistrations.clear();
      for (const json& name : list) {
        // A non-string item becomes nullopt and shares the warning for unknown names; the good
        // names around it are still taken.
        auto asset = name.is_string() ? NativeAssetFromName(name.get<std::string>()) : std::nullopt;
        if (asset) {
          out.refusedRegistrations.insert(*asset);
        } else {
          Warn(at + ".refusedRegistrations", "'" + name.dump() +
                                                 "' is none of icon, adChoicesLogo, headline, "
                                                 "callToAction, advertiser; ignored");
        }
      }
    }
  }

  // Changes just the fields that v names, so the caller must first fill out with the values to
  // inherit. If v is no object, out stays as it was.
  void Unit(const json& v, const std::string& where, const std::filesystem::path& baseDir,
            AdUnitConfig& out) {
    if (!Object(v, where, {"fills", "showFails", "rewardWatched", "reward", "native"})) return;
    Bool(v, "fills", where, out.fills);
    Bool(v, "showFails", where, out.showFails);
    Bool(v, "rewardWatched", where, out.rewardWatched);
    if (v.contains("reward")) {
      const json& r = v["reward"];
      std::string at = where + ".reward";
      if (Object(r, at, {"type", "amount"})) {
        Text(r, "type", at, out.reward.type);
        Number(r, "amount", at, out.reward.amount);
      }
    }
    Native(v, where, baseDir, out.native);
  }

  void Adapters(const json& v, AdapterStatusMap& out) {
    if (!v.is_object()) {
      Warn("adapters", "expected an object of adapter name to status; ignored");
      return;
    }
    // Listing adapters replaces the built-in one, so {} leaves none; a value of the wrong shape
    // has returned above and keeps it.
    out.clear();
    for (const auto& [name, item] : v.items()) {
      std::string at = "adapters." + name;
      AdapterStatus status;
      // An entry that is no object is left out of the map, while the remaining adapters are still
      // read.
      if (!Object(item, at, {"state", "description", "latencyMs"})) continue;
      if (item.contains("state")) {
        if (item["state"].is_number_integer()) {
          status.state = static_cast<AdapterState>(item["state"].get<int>());
        } else {
          Warn(at + ".state", "expected 0 not ready or 1 ready; kept 1");
        }
      }
      Text(item, "description", at, status.description);
      Millis(item, "latencyMs", at, status.latencyMs);
      out[name] = status;
    }
  }
};

json ImageToJson(const AdImage& image) {
  json j = {{"color", image.color}};
  if (!image.path.empty()) j["path"] = image.path;
  return j;
}

}  // namespace

std::optional<json> AdNetworkConfigFile::Read(const std::filesystem::path& path) {
  auto text = ReadTextFile(path);
  if (!text) {
    Log::Warning("Ad network config '" + path.string() +
                 "' cannot be read; using the built-in defaults (every ad fills)");
    return std::nullopt;
  }
  // With the third argument false, a syntax error gives a discarded value instead of an exception.
  json root = json::parse(*text, nullptr, false);
  if (root.is_discarded()) {
    Log::Warning("Ad network config '" + path.string() +
                 "' is not valid JSON; using the built-in defaults (every ad fills)");
    return std::nullopt;
  }
  if (!root.is_object()) {
    Log::Warning("Ad network config '" + path.string() +
                 "' is not a JSON object; using the built-in defaults (every ad fills)");
    return std::nullopt;
  }
  return root;
}

TestAdNetworkConfig AdNetworkConfigFile::ParseAds(const json& root,
                                                  const std::filesystem::path& baseDir,
                                                  const std::string& source, bool& clean) {
  Fields f{source, clean};
  TestAdNetworkConfig config;
  // Called for its unknown-key warnings, so the result is unused. The consent key is listed
  // although ParseConsent reads it, so that a shared file causes no warning here.
  f.Object(root, "top level",
           {"latencyMs", "displayMs", "adInspectorFails", "adapters", "adUnits", "consent"});
  f.Millis(root, "latencyMs", "top level", config.latencyMs);
  f.Millis(root, "displayMs", "top level", config.displayMs);
  f.Bool(root, "adInspectorFails", "top level", config.adInspectorFails);
  if (root.contains("adapters")) f.Adapters(root["adapters"], config.adapters);
  if (root.contains("adUnits")) {
    const json& units = root["adUnits"];
    if (!units.is_object()) {
      f.Warn("adUnits", "expected an object of ad unit id to settings; ignored");
    } else {
      // Every other entry starts from the default entry and overrides what it names.
      AdUnitConfig& fallback = config.adUnits[TestAdNetworkConfig::kDefaultUnit];
      // The default entry is read ahead of the loop because items() goes in key order, which would
      // put an id such as banner before default. With default {"fills": false} and banner
      // {"showFails": true}, banner ends up neither filling nor showing.
      if (units.contains(TestAdNetworkConfig::kDefaultUnit)) {
        f.Unit(units[TestAdNetworkConfig::kDefaultUnit], "adUnits.default", baseDir, fallback);
      }
      for (const auto& [id, item] : units.items()) {
        if (id == TestAdNetworkConfig::kDefaultUnit) continue;
        AdUnitConfig unit = config.adUnits[TestAdNetworkConfig::kDefaultUnit];
        f.Unit(item, "adUnits." + id, baseDir, unit);
        // Stored even when item was no object, which gives the id an entry equal to the default
        // one.
        config.adUnits[id] = std::move(unit);
      }
    }
  }
  return config;
}

TestConsentConfig AdNetworkConfigFile::ParseConsent(const json& root, const std::string& source,
                                                    bool& clean) {
  Fields f{source, clean};
  TestConsentConfig config;
  // Leaves clean untouched, so a file holding just ad settings does not count as faulty.
  if (!root.contains("consent")) return config;
  const json& v = root["consent"];
  if (!f.Object(v, "consent",
                {"latencyMs", "displayMs", "statusOnUpdate", "formAvailable", "updateFails",
                 "loadFails", "showFails", "statusAfterDismiss"})) {
    return config;
  }
  f.Millis(v, "latencyMs", "consent", config.latencyMs);
  f.Millis(v, "displayMs", "consent", config.displayMs);
  f.Status(v, "statusOnUpdate", "consent", config.statusOnUpdate);
  f.Bool(v, "formAvailable", "consent", config.formAvailable);
  f.Bool(v, "updateFails", "consent", config.updateFails);
  f.Bool(v, "loadFails", "consent", config.loadFails);
  f.Bool(v, "showFails", "consent", config.showFails);
  f.Status(v, "statusAfterDismiss", "consent", config.statusAfterDismiss);
  return config;
}

json AdNetworkConfigFile::AdsToJson(const TestAdNetworkConfig& config) {
  // Starts as an object because a default json value is null, which an empty map would then write
  // and Adapters would refuse.
  json adapters = json::object();
  for (const auto& [name, status] : config.adapters) {
    adapters[name] = {{"state", static_cast<int>(status.state)},
                      {"description", status.description},
                      {"latencyMs", status.latencyMs}};
  }
  json units = json::object();
  for (const auto& [id, unit] : config.adUnits) {
    json refused = json::array();
    for (NativeAsset asset : unit.native.refusedRegistrations) refused.push_back(NativeAssetName(asset));
    // A braced list whose items are all pairs with a string first becomes a JSON object, which is
    // how the nesting here forms objects rather than arrays.
    units[id] = {{"fills", unit.fills},
                 {"showFails", unit.showFails},
                 {"rewardWatched", unit.rewardWatched},
                 {"reward", {{"type", unit.reward.type}, {"amount", unit.reward.amount}}},
                 {"native",
                  {{"headline", unit.native.headline},
                   {"callToAction", unit.native.callToAction},
                   {"advertiser", unit.native.advertiser},
                   {"icon", ImageToJson(unit.native.icon)},
                   {"adChoicesLogo", ImageToJson(unit.native.adChoicesLogo)},
                   {"refusedRegistrations", refused}}}};
  }
  return {{"latencyMs", config.latencyMs},
          {"displayMs", config.displayMs},
          {"adInspectorFails", config.adInspectorFails},
          {"adapters", adapters},
          {"adUnits", units}};
}

}  // namespace pl::ads::detail
