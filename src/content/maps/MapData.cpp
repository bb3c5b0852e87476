#include "content/maps/MapData.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <random>

#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"
#include "platform/engine/TextFile.h"

namespace pl {
namespace {

using nlohmann::json;

// These are the spellings accepted for "kind" in both "scenery" and "scatter" entries; a kind
// without an entry here cannot be used from a map file.
const std::map<std::string, MapProp::Kind>& PropKinds() {
  static const std::map<std::string, MapProp::Kind> kinds{
      {"building", MapProp::Kind::Building}, {"tree", MapProp::Kind::Tree}, {"rock", MapProp::Kind::Rock},
      {"cactus", MapProp::Kind::Cactus},     {"mesa", MapProp::Kind::Mesa}, {"lamp", MapProp::Kind::Lamp},
      {"dune", MapProp::Kind::Dune}};
  return kinds;
}

// Reads members of the map document; the first problem is kept in `error` and ends reading.
class Reader {
 public:
  // `error` may be null, in which case only ok() tells of a failure. Otherwise the string must
  // outlive the reader.
  explicit Reader(std::string* error) : error_(error) {}
  bool ok() const { return ok_; }

  void Fail(const std::string& why) {
    if (ok_ && error_) *error_ = why;
    ok_ = false;
  }

  // A missing optional key leaves `out` untouched, so the default already in the field stands. For
  // an integer `T` the cast drops the fraction: 2.9 becomes 2.
  template <typename T>
  void Number(const json& j, const char* key, T& out, bool required = false) {
    auto it = j.find(key);
    if (it == j.end()) {
      if (required) Fail(std::string("\"") + key + "\" is missing");
      return;
    }
    if (!it->is_number()) return Fail(std::string("\"") + key + "\" is not a number");
    double v = it->get<double>();
    if (!std::isfinite(v)) return Fail(std::string("\"") + key + "\" is not finite");
    out = static_cast<T>(v);
  }

  void String(const json& j, const char* key, std::string& out, bool required = false) {
    auto it = j.find(key);
    if (it == j.end()) {
      if (required) Fail(std::string("\"") + key + "\" is missing");
      return;
    }
    if (!it->is_string()) return Fail(std::string("\"") + key + "\" is not a string");
    out = it->get<std::string>();
  }

  // `out` needs room for `n` floats and may be partly written when a later element fails, which is
  // why callers read into a local array first.
  bool Numbers(const json& j, size_t n, float* out, const std::string& what) {
    if (!j.is_array() || j.size() != n) {
      Fail(what + " needs " + std::to_string(n) + " numbers");
      return false;
    }
    for (size_t i = 0; i < n; ++i) {
      if (!j[i].is_number() || !std::isfinite(j[i].get<double>())) {
        Fail(what + " needs " + std::to_string(n) + " numbers");
        return false;
      }
      out[i] = j[i].get<float>();
    }
    return true;
  }

  bool ColorValue(const json& j, const std::string& what, Color& out) {
    float c[3];
    if (!Numbers(j, 3, c, what)) return false;
    out = {c[0], c[1], c[2], 1.0f};
    return true;
  }

  void Color3(const json& j, const char* key, Color& out) {
    if (auto it = j.find(key); it != j.end()) ColorValue(*it, std::string("\"") + key + "\"", out);
  }

  void Point(const json& j, const char* key, Vec2& out, bool required = false) {
    auto it = j.find(key);
    if (it == j.end()) {
      if (required) Fail(std::string("\"") + key + "\" is missing");
      return;
    }
    float p[2];
    if (Numbers(*it, 2, p, std::string("\"") + key + "\"")) out = {p[0], p[1]};
  }

  void Size(const json& j, const char* key, Vec3& out) {
    auto it = j.find(key);
    if (it == j.end()) return;
    float s[3];
    if (!Numbers(*it, 3, s, std::string("\"") + key + "\"")) return;
    if (s[0] <= 0 || s[1] <= 0 || s[2] <= 0) return Fail(std::string("\"") + key + "\" must be positive");
    out = {s[0], s[1], s[2]};
  }

  void Kind(const json& j, MapProp::Kind& out) {
    std::string name;
    String(j, "kind", name, true);
    // Without this return an absent "kind" would go on to a pointless lookup of an empty name.
    if (!ok_) return;
    auto it = PropKinds().find(name);
    if (it == PropKinds().end()) return Fail("unknown scenery kind \"" + name + "\"");
    out = it->second;
  }

  // The array under `key`, or null (a missing key is an empty list).
  const json* List(const json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end()) return nullptr;
    if (!it->is_array()) {
      Fail(std::string("\"") + key + "\" is not a list");
      return nullptr;
    }
    return &*it;
  }

  // Returns the reader's overall state and not just this check, so a failure from an earlier read
  // also stops the caller here.
  bool Object(const json& j, const std::string& what) {
    if (!j.is_object()) Fail(what + " is not an object");
    return ok_;
  }

 private:
  std::string* error_;
  bool ok_ = true;
};

// Projects `p` onto the segment and clamps to its ends. For p (3, 4) and a segment from (0, 0) to
// (10, 0), t is 30 / 100 = 0.3, the nearest point (3, 0) and the distance 4. A segment of no
// length counts as the point `a`, which avoids dividing by zero.
float DistanceToSegment(Vec2 p, Vec2 a, Vec2 b) {
  Vec2 ab = b - a;
  float len2 = glm::dot(ab, ab);
  float t = len2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
  return glm::distance(p, a + ab * t);
}

// An empty or reversed range gives `a` without drawing from `rng`, so widening a fixed range also
// shifts the random values that follow it.
float Between(std::mt19937& rng, float a, float b) {
  if (b <= a) return a;
  return std::uniform_real_distribution<float>(a, b)(rng);
}

}  // namespace

// No road has the index roads.size(), so nothing is skipped.
float MapData::DistanceToRoad(Vec2 p) const { return DistanceToOtherRoads(p, roads.size()); }

// Measures to the road's edge, not its centre line, so the result is negative on the road: with a
// width of 8, a point 10 from the centre line gives 6 and one on the line gives -4. Without any
// road to measure the result is 1e9, which passes every clearance test.
float MapData::DistanceToOtherRoads(Vec2 p, size_t skip) const {
  float best = 1e9f;
  for (size_t k = 0; k < roads.size(); ++k) {
    if (k == skip) continue;
    const MapRoad& road = roads[k];
    size_t n = road.points.size();
    if (n == 1) best = std::min(best, glm::distance(p, road.points[0]) - road.width * 0.5f);
    for (size_t i = 0; i + 1 < n; ++i)
      best = std::min(best, DistanceToSegment(p, road.points[i], road.points[i + 1]) - road.width * 0.5f);
    // With two points the closing leg would only repeat the one already measured.
    if (road.closed && n > 2) best = std::min(best, DistanceToSegment(p, road.points[n - 1], road.points[0]) - road.width * 0.5f);
  }
  return best;
}

std::vector<std::pair<Vec2, float>> MapData::ParkedCars() const {
  std::vector<std::pair<Vec2, float>> out;
  // Besides meaning "no parked cars", this guards the loop below, which would never advance with a
  // spacing of 0.
  if (parking.spacing <= 0.0f) return out;
  std::mt19937 rng(parking.seed);
  std::vector<Vec2> places{spawnAt};
  for (const MapDestination& d : destinations) places.push_back(d.at);
  if (showcase) places.push_back(showcaseAt);
  for (size_t k = 0; k < roads.size(); ++k) {
    const MapRoad& road = roads[k];
    size_t n = road.points.size();
    // Counts on the road having points, since `n - 1` would wrap round at zero; FromJson demands
    // at least two.
    size_t legs = road.closed ? n : n - 1;
    for (size_t i = 0; i < legs; ++i) {
      Vec2 a = road.points[i], b = road.points[(i + 1) % n];
      float length = glm::distance(a, b);
      if (length < 1e-3f) continue;
      Vec2 dir = (b - a) / length, left(-dir.y, dir.x);
      // Heading 0 looks along +z and 90 along +x, hence x before y in atan2.
      float heading = glm::degrees(std::atan2(dir.x, dir.y));
      // Spots start half a spacing in: a 50 long leg with spacing 20 has them at 10 and 30 on both
      // sides, as 50 is no longer below the length.
      for (float along = parking.spacing * 0.5f; along < length; along += parking.spacing)
        for (float side : {-1.0f, 1.0f}) {
          // The draw comes before the clearance tests, so every spot uses one number whatever
          // happens to it. Moving a destination then affects only the cars near it and does not
          // reshuffle the rest.
          if (Between(rng, 0.0f, 1.0f) > parking.chance) continue;
          Vec2 at = a + dir * along + left * side * (road.width * 0.5f - 1.3f);
          // The car's own road is skipped because the spot lies 1.3 inside its edge and would
          // always fail. Cars on the left side (`side` 1) are turned round to face against the
          // leg's direction.
          bool clear = DistanceToOtherRoads(at, k) > 8.0f;
          for (Vec2 place : places) clear = clear && glm::distance(place, at) > 25.0f;
          if (clear) out.emplace_back(at, side > 0 ? heading + 180.0f : heading);
        }
    }
  }
  return out;
}

std::vector<MapProp> MapData::ScatteredProps() const {
  std::vector<Vec2> places{spawnAt};
  for (const MapDestination& d : destinations) places.push_back(d.at);
  if (showcase) places.push_back(showcaseAt);
  std::vector<MapProp> out;
  for (const MapScatter& s : scatter) {
    // Each scatter entry has its own generator, so its draws do not depend on other entries.
    // Earlier entries still matter, because their props occupy ground and are tested as `out`
    // below.
    std::mt19937 rng(s.seed);
    int placed = 0;
    // Tries are bounded so a crowded area gives fewer props instead of a hang.
    for (int tries = 0; placed < s.count && tries < s.count * 20; ++tries) {
      MapProp prop;
      prop.kind = s.kind;
      // The order of the draws is part of the result: swapping position, size, heading or colour
      // would rearrange the scenery of existing maps.
      prop.at = {Between(rng, s.areaMin.x, s.areaMax.x), Between(rng, s.areaMin.y, s.areaMax.y)};
      prop.size = {Between(rng, s.sizeMin.x, s.sizeMax.x), Between(rng, s.sizeMin.y, s.sizeMax.y),
                   Between(rng, s.sizeMin.z, s.sizeMax.z)};
      prop.heading = Between(rng, 0.0f, 360.0f);
      if (!s.palette.empty()) prop.color = s.palette[std::uniform_int_distribution<size_t>(0, s.palette.size() - 1)(rng)];
      // Props are treated as circles of this radius. A 10 x 6 footprint gives 5, so with a
      // clearance of 3 the centre must be at least 8 from a road's edge and 23 from the spawn, a
      // destination or the showcase.
      float reach = std::max(prop.size.x, prop.size.z) * 0.5f;
      if (DistanceToRoad(prop.at) < s.clearance + reach) continue;
      bool crowded = false;
      for (Vec2 place : places) crowded = crowded || glm::distance(place, prop.at) < 18.0f + reach;
      for (const MapProp& other : props)
        crowded = crowded || glm::distance(other.at, prop.at) < reach + std::max(other.size.x, other.size.z) * 0.5f;
      for (const MapProp& other : out)
        crowded = crowded || glm::distance(other.at, prop.at) < reach + std::max(other.size.x, other.size.z) * 0.5f;
      if (crowded) continue;
      out.push_back(prop);
      ++placed;
    }
  }
  return out;
}

std::optional<MapData> MapData::FromJson(std::string_view text, std::string* error) {
  // The `false` turns exceptions off; bad text comes back as a discarded value instead.
  json j = json::parse(text, nullptr, false);
  auto fail = [error](const std::string& why) -> std::optional<MapData> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (j.is_discarded()) return fail("not valid JSON");
  if (!j.is_object()) return fail("the map is not a JSON object");

  Reader r(error);
  MapData m;
  r.String(j, "scene", m.scene, true);
  // Set before "title" is read, so a map without one shows its scene name.
  m.title = m.scene;
  r.String(j, "title", m.title);
  r.Number(j, "groundSize", m.groundSize);
  r.Color3(j, "groundColor", m.groundColor);
  r.Color3(j, "roadColor", m.roadColor);
  r.Color3(j, "skyColor", m.skyColor);
  r.Point(j, "spawn", m.spawnAt, true);
  r.Number(j, "spawnHeading", m.spawnHeading);
  r.Point(j, "bigMapCenter", m.bigMapCenter);
  r.Number(j, "bigMapSize", m.bigMapSize);
  r.Number(j, "miniMapSize", m.miniMapSize);
  r.Color3(j, "fogColor", m.fogColor);
  r.Number(j, "fogStart", m.fogStart);
  r.Number(j, "fogEnd", m.fogEnd);
  r.Number(j, "clouds", m.clouds);
  r.Number(j, "pavement", m.pavement);
  if (auto it = j.find("dust"); it != j.end()) {
    if (!it->is_boolean()) return fail("\"dust\" must be true or false");
    m.dust = it->get<bool>();
  }
  if (auto it = j.find("parking"); r.ok() && it != j.end() && r.Object(*it, "\"parking\"")) {
    r.Number(*it, "spacing", m.parking.spacing, true);
    r.Number(*it, "chance", m.parking.chance);
    // Read as a double and clamped before the cast, because converting a value outside the range
    // of uint32_t is undefined. A seed of -5 becomes 0 and 5e9 becomes 4294967295.
    double seed = m.parking.seed;
    r.Number(*it, "seed", seed);
    m.parking.seed = static_cast<uint32_t>(std::clamp(seed, 0.0, 4294967295.0));
    if (r.ok() && m.parking.spacing != 0.0f && m.parking.spacing < 5.0f) r.Fail("\"parking\" \"spacing\" must be 0 or at least 5 metres");
  }
  // The range checks below write `error` directly, so a reading failure has to return first to
  // keep its own message.
  if (!r.ok()) return std::nullopt;
  if (m.pavement < 0 || m.pavement > 20) return fail("\"pavement\" must be 0 to 20 metres");
  if (m.fogEnd <= m.fogStart) return fail("\"fogEnd\" must be beyond \"fogStart\"");
  if (m.scene.empty()) return fail("\"scene\" is empty");
  if (m.groundSize <= 0) return fail("\"groundSize\" must be positive");
  if (m.bigMapSize >= 0) return fail("\"bigMapSize\" must be negative (the big map's camera works with negative sizes)");
  if (m.miniMapSize <= 0) return fail("\"miniMapSize\" must be positive");

  if (const json* roads = r.List(j, "roads"))
    for (const json& rj : *roads) {
      if (!r.Object(rj, "a road")) break;
      MapRoad road;
      r.Number(rj, "width", road.width);
      if (auto it = rj.find("closed"); it != rj.end() && it->is_boolean()) road.closed = it->get<bool>();
      if (const json* points = r.List(rj, "points"))
        for (const json& p : *points) {
          float xz[2];
          if (!r.Numbers(p, 2, xz, "a road point")) break;
          road.points.push_back({xz[0], xz[1]});
        }
      if (r.ok() && road.points.size() < 2) r.Fail("a road needs at least two points");
      if (r.ok() && road.width <= 0) r.Fail("a road's \"width\" must be positive");
      if (!r.ok()) break;
      m.roads.push_back(std::move(road));
    }

  // Once something has failed, this and the later lists are not read at all.
  if (const json* props = r.ok() ? r.List(j, "scenery") : nullptr)
    for (const json& pj : *props) {
      if (!r.Object(pj, "a scenery entry")) break;
      MapProp prop;
      r.Kind(pj, prop.kind);
      r.Point(pj, "at", prop.at, true);
      r.Size(pj, "size", prop.size);
      r.Number(pj, "heading", prop.heading);
      r.Color3(pj, "color", prop.color);
      if (!r.ok()) break;
      m.props.push_back(prop);
    }

  if (const json* scatter = r.ok() ? r.List(j, "scatter") : nullptr)
    for (const json& sj : *scatter) {
      if (!r.Object(sj, "a scatter entry")) break;
      MapScatter s;
      r.Kind(sj, s.kind);
      r.Number(sj, "count", s.count, true);
      double seed = s.seed;
      r.Number(sj, "seed", seed);
      s.seed = static_cast<uint32_t>(std::clamp(seed, 0.0, 4294967295.0));
      r.Number(sj, "clearance", s.clearance);
      float area[4] = {0, 0, 0, 0};
      if (auto it = sj.find("area"); it != sj.end()) r.Numbers(*it, 4, area, "a scatter \"area\"");
      else r.Fail("a scatter entry needs \"area\"");
      // The area's two corners may come in either order: [50, -20, -30, 40] gives a minimum of
      // (-30, -20) and a maximum of (50, 40). Between needs them sorted, as it would return its
      // first value for a reversed range.
      s.areaMin = {std::min(area[0], area[2]), std::min(area[1], area[3])};
      s.areaMax = {std::max(area[0], area[2]), std::max(area[1], area[3])};
      r.Size(sj, "sizeMin", s.sizeMin);
      // Copied before "sizeMax" is read, so an entry that gives only "sizeMin" gets props of one
      // fixed size.
      s.sizeMax = s.sizeMin;
      r.Size(sj, "sizeMax", s.sizeMax);
      if (const json* palette = r.List(sj, "palette"))
        for (const json& c : *palette) {
          Color color;
          if (!r.ColorValue(c, "a palette colour", color)) break;
          s.palette.push_back(color);
        }
      // The upper limit also bounds the work in ScatteredProps, which makes up to 20 tries per
      // prop: 100000 for a count of 5000.
      if (r.ok() && (s.count < 0 || s.count > 5000)) r.Fail("a scatter \"count\" must be 0 to 5000");
      if (!r.ok()) break;
      m.scatter.push_back(std::move(s));
    }

  if (const json* points = r.ok() ? r.List(j, "destinations") : nullptr)
    for (const json& dj : *points) {
      if (!r.Object(dj, "a destination")) break;
      MapDestination d;
      r.String(dj, "object", d.object, true);
      r.String(dj, "name", d.name, true);
      r.String(dj, "description", d.description);
      r.String(dj, "mapName", d.mapName, true);
      r.Point(dj, "at", d.at, true);
      r.Number(dj, "heading", d.heading);
      r.Color3(dj, "color", d.color);
      if (!r.ok()) break;
      m.destinations.push_back(std::move(d));
    }

  if (auto it = j.find("showcase"); r.ok() && it != j.end()) {
    if (r.Object(*it, "\"showcase\"")) {
      m.showcase = true;
      r.Point(*it, "at", m.showcaseAt, true);
      r.Number(*it, "heading", m.showcaseHeading);
    }
  }
  if (!r.ok()) return std::nullopt;
  return m;
}

std::optional<MapData> MapData::LoadFile(const std::filesystem::path& path) {
  return LoadJsonFile<MapData>(
      path, [](const std::string& text, std::string* error) { return FromJson(text, error); },
      "Map file " + path.string() + " cannot be read; that map is left out",
      [&](const std::string& error) {
        return "Map file " + path.string() + " is broken (" + error + "); that map is left out";
      });
}

}  // namespace pl
