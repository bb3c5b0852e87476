#include "content/tracks/TrackLayout.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"
#include "platform/engine/TextFile.h"

namespace pl {
namespace {

using nlohmann::json;

// Reads the members of one track object; the first problem is kept in `error` and ends reading.
class Reader {
 public:
  // `error` may be null; the reason is then dropped but ok() still turns false.
  explicit Reader(std::string* error) : error_(error) {}
  bool ok() const { return ok_; }

  // Returns false so that a bool reader can end with `return Fail(...)`. Later calls keep the
  // first reason.
  bool Fail(const std::string& why) {
    if (ok_ && error_) *error_ = why;
    ok_ = false;
    return false;
  }

  // An absent optional key leaves `out` alone, which is how the defaults in the layout structs
  // survive.
  template <typename T>
  void Number(const json& j, const char* key, T& out, bool required = false) {
    if (!ok_) return;
    auto it = j.find(key);
    if (it == j.end()) {
      if (required) Fail(std::string("\"") + key + "\" is missing");
      return;
    }
    if (!it->is_number()) {
      Fail(std::string("\"") + key + "\" must be a number");
      return;
    }
    // Converts to the field's type, so a fraction read into an int is cut off: 2.9 laps become 2.
    out = it->get<T>();
  }

  void String(const json& j, const char* key, std::string& out, bool required = false) {
    if (!ok_) return;
    auto it = j.find(key);
    if (it == j.end()) {
      if (required) Fail(std::string("\"") + key + "\" is missing");
      return;
    }
    if (!it->is_string()) {
      Fail(std::string("\"") + key + "\" must be a string");
      return;
    }
    out = it->get<std::string>();
  }

  // [a, b, ...] of exactly n numbers.
  bool Numbers(const json& j, size_t n, float* out, const std::string& what) {
    if (!ok_) return false;
    if (!j.is_array() || j.size() != n) return Fail(what + " must be a list of " + std::to_string(n) + " numbers");
    // `out` may be partly written when a later element fails, so callers pass a local array and
    // copy it only on success.
    for (size_t i = 0; i < n; ++i) {
      if (!j[i].is_number()) return Fail(what + " must be a list of " + std::to_string(n) + " numbers");
      out[i] = j[i].get<float>();
    }
    return true;
  }

  void Color3(const json& j, const char* key, Color& out) {
    auto it = j.find(key);
    if (!ok_ || it == j.end()) return;
    float c[3];
    if (Numbers(*it, 3, c, std::string("\"") + key + "\"")) out = Color(c[0], c[1], c[2], 1.0f);
  }

  void Vec(const json& j, const char* key, Vec3& out) {
    auto it = j.find(key);
    if (!ok_ || it == j.end()) return;
    float v[3];
    if (Numbers(*it, 3, v, std::string("\"") + key + "\"")) out = Vec3(v[0], v[1], v[2]);
  }

  // [x, z] on the ground.
  bool GroundPoint(const json& j, const std::string& what, Vec3& out) {
    float xz[2];
    if (!Numbers(j, 2, xz, what)) return false;
    // Height stays 0 here; centre-line points get theirs from "elevation", waypoints and grid
    // slots from RoadHeightAt.
    out = Vec3(xz[0], 0.0f, xz[1]);
    return true;
  }

  // [[x, z], ...] on the ground.
  void GroundPoints(const json& j, const char* key, std::vector<Vec3>& out, bool required) {
    if (!ok_) return;
    auto it = j.find(key);
    if (it == j.end()) {
      if (required) Fail(std::string("\"") + key + "\" is missing");
      return;
    }
    if (!it->is_array()) {
      Fail(std::string("\"") + key + "\" must be a list of [x, z] points");
      return;
    }
    // Points read before a bad one remain in `out`; FromJson discards the whole layout in that
    // case.
    for (const json& p : *it) {
      Vec3 point;
      if (!GroundPoint(p, std::string("each point of \"") + key + "\"", point)) return;
      out.push_back(point);
    }
  }

 private:
  std::string* error_;
  bool ok_ = true;
};

// The curve runs from p1 at t = 0 to p2 at t = 1; p0 and p3 only shape the bend. It can overshoot
// its points: heights 0, 8, 8, 0 give 9 at t = 0.5.
Vec3 CatmullRom(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float t) {
  float t2 = t * t, t3 = t2 * t;
  return 0.5f * ((2.0f * p1) + (-p0 + p2) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                 (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
}

}  // namespace

Vec3 TrackLayout::Direction(int i) const {
  int n = static_cast<int>(centerline.size());
  // A bad index or a line too short to have a direction gives +z, as do coincident points below,
  // so callers get a unit vector and no division by zero.
  if (n < 2 || i < 0 || i >= n) return Vec3(0, 0, 1);
  Vec3 d = (closed || i < n - 1) ? centerline[(i + 1) % n] - centerline[i] : centerline[i] - centerline[i - 1];
  float length = glm::length(d);
  return length > 1e-6f ? d / length : Vec3(0, 0, 1);
}

Vec3 TrackLayout::BehindOnRoad(int i, float metres) const {
  constexpr int kPerSegment = 8;
  std::vector<Vec3> line = SmoothLine(kPerSegment);
  int n = static_cast<int>(line.size()) - 1;  // a ring's last point repeats its first
  if (n < 1 || i < 0 || i >= static_cast<int>(centerline.size())) return Vec3(0.0f);
  int k = i * kPerSegment;
  Vec3 at = line[k];
  while (metres > 0.0f) {
    int prev = k - 1;
    if (prev < 0) {
      if (!closed) return at - Direction(0) * metres;  // before a route's first point, straight on back
      prev = n - 1;
      k = n;
    }
    float leg = glm::distance(line[k], line[prev]);
    if (leg >= metres) return line[k] + (line[prev] - line[k]) * (metres / leg);
    metres -= leg;
    k = prev;
    at = line[k];
  }
  return at;
}

// Gives legs * perSegment + 1 points: with 4 centre-line points and perSegment 8, a ring has 33
// and a route 25. Fewer than two points come back unchanged.
std::vector<Vec3> TrackLayout::SmoothLine(int perSegment) const {
  int n = static_cast<int>(centerline.size());
  std::vector<Vec3> out;
  if (n < 2) return centerline;
  perSegment = std::max(perSegment, 1);
  // Legs at the ends ask for neighbours outside the list. A ring wraps them (of 4 points, -1 is 3
  // and 5 is 1), the added n being needed because % keeps the minus sign; a route repeats its end
  // point.
  auto at = [&](int i) {
    if (closed) return centerline[((i % n) + n) % n];
    return centerline[std::clamp(i, 0, n - 1)];
  };
  int legs = closed ? n : n - 1;
  for (int leg = 0; leg < legs; ++leg)
    for (int k = 0; k < perSegment; ++k)
      out.push_back(CatmullRom(at(leg - 1), at(leg), at(leg + 1), at(leg + 2), static_cast<float>(k) / perSegment));
  // Each leg leaves out its own end, which the next leg starts with, so the very last point is
  // added here.
  out.push_back(closed ? centerline.front() : centerline.back());
  return out;
}

// Distance is measured on the ground only, and height is interpolated at the closest spot. For a
// piece from (0, 0) at height 2 to (10, 0) at height 4, the point (5, 3) gives k = 0.5, distance 3
// and height 3. On a tie the earlier piece wins; an empty line gives 0.
float TrackLayout::RoadHeightAt(Vec2 xz) const {
  std::vector<Vec3> line = SmoothLine(8);
  float best = 1e30f, height = 0.0f;
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    Vec2 a(line[i].x, line[i].z), b(line[i + 1].x, line[i + 1].z);
    Vec2 ab = b - a;
    float len2 = glm::dot(ab, ab);
    // Clamping keeps the closest spot on the piece; a piece of almost no length counts as its
    // start point.
    float k = len2 > 1e-8f ? std::clamp(glm::dot(xz - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    float d = glm::distance(xz, a + ab * k);
    if (d < best) best = d, height = line[i].y + (line[i + 1].y - line[i].y) * k;
  }
  return line.size() == 1 ? line[0].y : height;
}

// Walks the smoothed line and drops a point each time `spacing` metres have gone by, measured
// along its straight pieces with height included. A spacing of zero or less gives an empty list,
// as the inner loop would never advance.
std::vector<Vec3> TrackLayout::Resampled(float spacing) const {
  std::vector<Vec3> line = SmoothLine(8);
  std::vector<Vec3> out;
  if (line.empty() || spacing <= 0.0f) return out;
  out.push_back(line.front());
  // Metres walked since the last point. With spacing 25 and pieces of 10 and 30 metres, the first
  // leaves 10 carried, the second places a point 15 metres in and leaves 15.
  float carried = 0.0f;
  for (size_t i = 1; i < line.size(); ++i) {
    Vec3 a = line[i - 1], b = line[i];
    float leg = glm::distance(a, b);
    if (leg < 1e-6f) continue;
    float along = spacing - carried;
    while (along <= leg) {
      out.push_back(a + (b - a) * (along / leg));
      along += spacing;
    }
    carried = leg - (along - spacing);
  }
  // A ring closes on its first point, which a last point too close to it would repeat; a route
  // ends on its last point, the finish.
  if (closed && out.size() > 1 && glm::distance(out.back(), out.front()) < spacing * 0.5f) out.pop_back();
  // The millimetre of tolerance avoids doubling the finish when the spacing happened to land on
  // it.
  if (!closed && glm::distance(out.back(), line.back()) > 1e-3f) out.push_back(line.back());
  return out;
}

std::optional<TrackLayout> TrackLayout::FromJson(std::string_view text, std::string* error) {
  json j = json::parse(text, nullptr, false);
  auto fail = [&](const std::string& why) -> std::optional<TrackLayout> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (j.is_discarded() || !j.is_object()) return fail("not a JSON object");

  TrackLayout t;
  Reader r(error);
  r.String(j, "scene", t.scene, true);
  r.String(j, "title", t.title);
  std::string kind = "circuit";
  r.String(j, "kind", kind);
  if (kind == "circuit") t.kind = Kind::Circuit;
  else if (kind == "timeAttack") t.kind = Kind::TimeAttack;
  else r.Fail("\"kind\" must be \"circuit\" or \"timeAttack\"");
  t.closed = t.kind == Kind::Circuit;
  r.Number(j, "laps", t.laps);
  r.Number(j, "roadWidth", t.roadWidth);
  r.Number(j, "waypointSpacing", t.waypointSpacing);
  r.Color3(j, "groundColor", t.groundColor);
  r.Color3(j, "roadColor", t.roadColor);
  r.GroundPoints(j, "centerline", t.centerline, true);
  r.GroundPoints(j, "waypoints", t.waypoints, false);
  if (!r.ok()) return std::nullopt;

  int points = static_cast<int>(t.centerline.size());
  if (points < 2) return fail("\"centerline\" needs at least two points");
  if (auto el = j.find("elevation"); el != j.end()) {
    if (!el->is_array() || el->size() != t.centerline.size())
      return fail("\"elevation\" must give one height per centre-line point");
    for (size_t i = 0; i < el->size(); ++i) {
      if (!(*el)[i].is_number()) return fail("\"elevation\" must give one height per centre-line point");
      t.centerline[i].y = (*el)[i].get<float>();
    }
  }
  if (auto ter = j.find("terrain"); ter != j.end()) {
    if (!ter->is_object()) return fail("\"terrain\" must be an object");
    TrackTerrainShape& g = t.terrain;
    r.Number(*ter, "hills", g.hills);
    r.Number(*ter, "hillSize", g.hillSize);
    r.Number(*ter, "bank", g.bank);
    r.Number(*ter, "margin", g.margin);
    r.Number(*ter, "cell", g.cell);
    r.Number(*ter, "rim", g.rim);
    r.Number(*ter, "seed", g.seed);
    r.Color3(*ter, "rock", g.rock);
    r.Color3(*ter, "shoulder", g.shoulder);
    if (!r.ok()) return std::nullopt;
    if (g.cell < 1.0f || g.cell > 50.0f) return fail("\"terrain\" \"cell\" must be 1 to 50 metres");
    if (g.margin < 0.0f || g.margin > 2000.0f) return fail("\"terrain\" \"margin\" must be 0 to 2000 metres");
    if (g.hillSize < 1.0f) return fail("\"terrain\" \"hillSize\" must be at least 1 metre");
  }
  if (auto sky = j.find("sky"); sky != j.end()) {
    if (!sky->is_object()) return fail("\"sky\" must be an object");
    r.Color3(*sky, "zenith", t.sky.zenith);
    r.Color3(*sky, "horizon", t.sky.horizon);
    r.Color3(*sky, "fogColor", t.sky.fogColor);
    r.Number(*sky, "clouds", t.sky.clouds);
    r.Number(*sky, "fogStart", t.sky.fogStart);
    r.Number(*sky, "fogEnd", t.sky.fogEnd);
    if (!r.ok()) return std::nullopt;
  }
  if (auto sc = j.find("scatter"); sc != j.end()) {
    if (!sc->is_array()) return fail("\"scatter\" must be a list");
    for (const json& item : *sc) {
      if (!item.is_object()) return fail("each scatter entry must be an object");
      TrackScatter s;
      std::string kind;
      r.String(item, "kind", kind, true);
      if (r.ok() && kind == "pine") s.kind = TrackScatter::Kind::Pine;
      else if (r.ok() && kind == "rock") s.kind = TrackScatter::Kind::Rock;
      else if (r.ok()) r.Fail("a scatter \"kind\" must be \"pine\" or \"rock\"");
      r.Number(item, "count", s.count);
      r.Number(item, "seed", s.seed);
      r.Number(item, "near", s.nearRoad);
      r.Number(item, "far", s.farRoad);
      r.Number(item, "sizeMin", s.sizeMin);
      r.Number(item, "sizeMax", s.sizeMax);
      if (!r.ok()) return std::nullopt;
      if (s.count < 0 || s.count > 5000) return fail("a scatter \"count\" must be 0 to 5000");
      if (s.farRoad < s.nearRoad || s.sizeMax < s.sizeMin) return fail("a scatter's ranges must not run backwards");
      t.scatter.push_back(s);
    }
  }
  // A point far past any map, or not a number at all, would resample the road into billions of
  // waypoints (or never finish).
  constexpr float kWorldExtent = 20000.0f;
  auto inWorld = [](Vec3 p) {
    return std::abs(p.x) <= kWorldExtent && std::abs(p.y) <= kWorldExtent && std::abs(p.z) <= kWorldExtent;
  };
  if (!std::all_of(t.centerline.begin(), t.centerline.end(), inWorld) ||
      !std::all_of(t.waypoints.begin(), t.waypoints.end(), inWorld))
    return fail("every point and height must lie within 20000 metres of the origin");
  if (t.laps < 0) return fail("\"laps\" must not be negative");
  if (t.roadWidth <= 0.0f) return fail("\"roadWidth\" must be above 0");
  if (t.waypointSpacing < 1.0f) return fail("\"waypointSpacing\" must be at least 1 metre");
  if (t.waypoints.empty()) t.waypoints = t.Resampled(t.waypointSpacing);
  else
    for (Vec3& w : t.waypoints) w.y = t.RoadHeightAt({w.x, w.z});

  auto cps = j.find("checkpoints");
  if (cps == j.end() || !cps->is_array() || cps->empty()) return fail("\"checkpoints\" must list centre-line points");
  for (const json& c : *cps) {
    if (!c.is_number_integer() || c.get<int>() < 0 || c.get<int>() >= points)
      return fail("each checkpoint must be the index of a centre-line point");
    t.checkpoints.push_back(c.get<int>());
  }

  auto grid = j.find("grid");
  if (grid == j.end() || !grid->is_array() || grid->empty()) return fail("\"grid\" must list the start slots");
  // Every slot faces the road past the start line and stands on the road behind it, so a car
  // that only holds the throttle drives down the road.
  int line = t.checkpoints.front();
  float heading = glm::degrees(std::atan2(t.Direction(line).x, t.Direction(line).z));
  for (const json& slot : *grid) {
    if (!slot.is_object()) return fail("each grid slot must be an object");
    if (slot.contains("at") || slot.contains("heading"))
      return fail("a grid slot is placed by \"behind\" and \"across\" (metres from the start line)");
    float behind = 0.0f, across = 0.0f;
    r.Number(slot, "behind", behind, true);
    r.Number(slot, "across", across);
    if (!r.ok()) return std::nullopt;
    if (behind < 0.0f || behind > 500.0f) return fail("a grid slot's \"behind\" must be 0 to 500 metres");
    if (std::abs(across) > t.roadWidth * 0.5f - 1.0f) return fail("a grid slot's \"across\" must keep the car on the road");
    GridSlot g;
    g.heading = heading;
    // Across the road where the slot stands, which may still be curving into the line.
    Vec3 centre = t.BehindOnRoad(line, behind);
    Vec3 along = centre - t.BehindOnRoad(line, behind + 1.0f);
    along.y = 0.0f;
    along = glm::length(along) > 1e-6f ? glm::normalize(along) : t.Direction(line);
    g.position = centre + Vec3(along.z, 0.0f, -along.x) * across;
    g.position.y = t.RoadHeightAt({g.position.x, g.position.z});
    t.grid.push_back(g);
  }
  if (t.kind == Kind::Circuit && t.grid.size() < 2) return fail("a circuit needs two grid slots");

  if (auto cam = j.find("endCamera"); cam != j.end()) {
    if (!cam->is_object()) return fail("\"endCamera\" must be an object");
    r.Vec(*cam, "at", t.endCameraAt);
    r.Vec(*cam, "lookAt", t.endCameraLookAt);
  }
  if (auto op = j.find("opponent"); op != j.end()) {
    if (!op->is_object()) return fail("\"opponent\" must be an object");
    OpponentTuning& o = t.opponent;
    r.Number(*op, "carId", o.carId);
    r.Number(*op, "maxSteer", o.maxSteer);
    r.Number(*op, "maxMotorTorque", o.maxMotorTorque);
    r.Number(*op, "lowSpeedTorqueBooster", o.lowSpeedTorqueBooster);
    r.Number(*op, "maxBrake", o.maxBrake);
    r.Number(*op, "maxSpeed", o.maxSpeed);
    r.Number(*op, "nextPointMiss", o.nextPointMiss);
    r.Vec(*op, "centerOfMass", o.centerOfMass);
    r.Number(*op, "lookAhead", o.lookAhead);
    r.Number(*op, "laneHalfWidth", o.laneHalfWidth);
    r.Number(*op, "followGap", o.followGap);
    r.Number(*op, "headway", o.headway);
  }
  if (auto intro = j.find("intro"); intro != j.end()) {
    if (!intro->is_array()) return fail("\"intro\" must be a list of shots");
    for (const json& shot : *intro) {
      if (!shot.is_object()) return fail("each intro shot must be an object");
      IntroShot s;
      r.Vec(shot, "from", s.from);
      r.Vec(shot, "to", s.to);
      r.Vec(shot, "lookAt", s.lookAt);
      if (!r.ok()) return std::nullopt;
      t.intro.push_back(s);
    }
  }
  if (auto props = j.find("props"); props != j.end()) {
    if (!props->is_array()) return fail("\"props\" must be a list");
    for (const json& p : *props) {
      if (!p.is_object()) return fail("each prop must be an object");
      TrackProp prop;
      r.GroundPoint(p.value("at", json()), "a prop's \"at\"", prop.at);
      r.Vec(p, "size", prop.size);
      r.Color3(p, "color", prop.color);
      if (!r.ok()) return std::nullopt;
      t.props.push_back(prop);
    }
  }
  if (!r.ok()) return std::nullopt;
  // Camera heights in the file are above the road below them.
  auto lift = [&](Vec3& p) { p.y += t.RoadHeightAt({p.x, p.z}); };
  lift(t.endCameraAt);
  lift(t.endCameraLookAt);
  for (IntroShot& shot : t.intro) lift(shot.from), lift(shot.to), lift(shot.lookAt);
  return t;
}

std::optional<TrackLayout> TrackLayout::LoadFile(const std::filesystem::path& path) {
  return LoadJsonFile<TrackLayout>(
      path, [](const std::string& text, std::string* error) { return FromJson(text, error); },
      "Track file " + path.string() + " cannot be read",
      [&](const std::string& error) { return "Track file " + path.string() + " is not used: " + error; });
}

}  // namespace pl
