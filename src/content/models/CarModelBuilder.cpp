#include "content/models/CarModelBuilder.h"

#include <algorithm>
#include <cmath>

#include "content/models/BodyProfile.h"
#include "content/models/MeshBuilder.h"
#include "content/models/WheelModelBuilder.h"
#include "platform/engine/Engine.h"
#include "platform/engine/graphics/MeshRenderer.h"

namespace pl {
namespace {

constexpr float kPi = 3.14159265f;
// Tyre width of a WheelModelBuilder wheel, as a share of its diameter.
constexpr float kTyreWidth = 0.32f;


std::vector<Vec3> BodyRing(const BodyProfile& p, const CarBodyShape& b, float s) {
  float z = p.Z(s), yt = p.Top(s), yb = p.Bottom(s), w = p.HalfWidth(s);
  float h = yt - yb;
  float r = std::max(0.005f, std::min({b.shoulder, h * 0.3f, w * 0.3f}));
  const float crown = 0.02f;
  std::vector<Vec2> right = {
      {w * 0.5f, yt + crown * 0.75f},
      {w - r, yt},
      {w - r * 0.29f, yt - r * 0.29f},
      {w, yt - r},
      {w * 0.995f, yb + h * 0.45f},
      {w * 0.97f, yb + std::min(0.06f, h * 0.2f)},
      {w * 0.88f, yb},
  };
  std::vector<Vec3> ring;
  ring.push_back({0.0f, yt + crown, z});
  for (const Vec2& q : right) ring.push_back({q.x, q.y, z});
  ring.push_back({0.0f, yb, z});
  for (auto it = right.rbegin(); it != right.rend(); ++it) ring.push_back({-it->x, it->y, z});
  return ring;
}

std::vector<Vec3> GlassRing(const BodyProfile& p, const CarBodyShape& b, float s, float grow) {
  float z = p.Z(s), wb = p.GlassHalfWidth(s) + grow, top = p.RoofLine(s) + grow;
  float wt = std::max(0.1f, wb - b.roofTaper);
  float y0 = p.belt() - 0.02f;
  float hgt = top - y0;
  std::vector<Vec2> right = {
      {wt * 0.6f, top + 0.008f},
      {wt, top},
      {wt + (wb - wt) * 0.55f, y0 + hgt * 0.55f},
      {wb, y0},
  };
  std::vector<Vec3> ring;
  ring.push_back({0.0f, top + 0.012f, z});
  for (const Vec2& q : right) ring.push_back({q.x, q.y, z});
  ring.push_back({0.0f, y0, z});
  for (auto it = right.rbegin(); it != right.rend(); ++it) ring.push_back({-it->x, it->y, z});
  return ring;
}

// The point of the glass edge at s, on the side of sign (+1 right), at the belt or the roof.
Vec3 GlassEdge(const BodyProfile& p, const CarBodyShape& b, float s, float sign, bool roof) {
  float wb = p.GlassHalfWidth(s);
  if (!roof) return {sign * wb, p.belt(), p.Z(s)};
  return {sign * std::max(0.1f, wb - b.roofTaper), p.RoofLine(s), p.Z(s)};
}

void Part(Engine& e, Transform* parent, const std::string& name, MeshBuilder& mb, std::shared_ptr<Material> m,
          GameObject** out = nullptr) {
  if (mb.empty()) return;
  GameObject* go = e.CreateObject(name, parent);
  auto* r = go->AddComponent<MeshRenderer>();
  r->mesh = mb.Take();
  r->sharedMaterials = {std::move(m)};
  if (out) *out = go;
}

std::shared_ptr<Material> Mat(const std::string& name, Color c, float smooth, float metal = 0.0f, bool emissive = false) {
  auto m = std::make_shared<Material>(name, c);
  m->smoothness = smooth;
  m->metallic = metal;
  m->emissive = emissive;
  return m;
}

void BuildBody(const BodyProfile& p, const CarBodyShape& b, MeshBuilder& body, MeshBuilder& glass, MeshBuilder& trim) {
  const int stations = 72;
  std::vector<std::vector<Vec3>> rings;
  for (int i = 0; i <= stations; ++i) {
    float t = static_cast<float>(i) / stations;
    // Denser near the ends, where the body rounds off.
    float s = 0.5f - 0.5f * std::cos(t * kPi);
    s = 0.5f * s + 0.5f * t;
    rings.push_back(BodyRing(p, b, s));
  }
  body.Loft(rings, true, true);

  const float glassEnd = b.openTop ? b.cabinStart + (b.roofStart - b.cabinStart) * 0.7f : b.cabinEnd;
  std::vector<std::vector<Vec3>> glassRings;
  const int gs = 28;
  for (int i = 0; i <= gs; ++i) {
    float s = b.cabinStart + (glassEnd - b.cabinStart) * static_cast<float>(i) / gs;
    glassRings.push_back(GlassRing(p, b, s, 0.0f));
  }
  glass.Loft(glassRings, true, true);

  if (b.openTop) {
    // The cockpit: a dark opening with two seats and a roll hoop behind them.
    float s0 = b.cabinStart + 0.08f, s1 = b.cabinEnd - 0.02f;
    float zc = (p.Z(s0) + p.Z(s1)) * 0.5f, len = p.Z(s0) - p.Z(s1);
    float w = p.GlassHalfWidth((s0 + s1) * 0.5f) - 0.05f;
    trim.Box({0.0f, p.belt() + 0.01f, zc}, {w * 2.0f, 0.03f, len});
    for (float sx : {-1.0f, 1.0f}) {
      float seatZ = p.Z(s0 + (s1 - s0) * 0.55f);
      trim.Box({sx * w * 0.45f, p.belt() + 0.15f, seatZ - 0.12f}, {w * 0.7f, 0.35f, 0.1f});
      trim.Box({sx * w * 0.45f, p.belt() + 0.4f, seatZ - 0.14f}, {w * 0.45f, 0.18f, 0.08f});
      body.Beam({sx * w * 0.8f, p.belt(), seatZ - 0.3f}, {sx * w * 0.6f, p.belt() + 0.42f, seatZ - 0.3f}, 0.05f, 0.05f,
                {0, 0, 1});
    }
    body.Beam({-w * 0.6f, p.belt() + 0.42f, p.Z(s0 + (s1 - s0) * 0.55f) - 0.3f},
              {w * 0.6f, p.belt() + 0.42f, p.Z(s0 + (s1 - s0) * 0.55f) - 0.3f}, 0.05f, 0.05f, {0, 0, 1});
    // The steering wheel behind the windscreen.
    float sz = p.Z(b.cabinStart + 0.1f);
    trim.CylinderZ(sz - 0.02f, sz + 0.02f, 0.17f, {-w * 0.45f, p.belt() + 0.2f}, 16);
  } else {
    // Painted roof panel and pillars frame the glass.
    std::vector<std::vector<Vec3>> roof;
    const float r0 = b.roofStart - 0.035f, r1 = b.roofEnd + 0.03f;
    for (int i = 0; i <= 12; ++i) {
      float s = r0 + (r1 - r0) * static_cast<float>(i) / 12.0f;
      // A slab over the top of the glass, closed underneath.
      float y = p.RoofLine(std::clamp(s, b.roofStart, b.roofEnd));
      float wt = std::max(0.1f, p.GlassHalfWidth(s) - b.roofTaper) + 0.018f;
      float z = p.Z(s);
      roof.push_back({{0.0f, y + 0.03f, z}, {wt * 0.6f, y + 0.025f, z}, {wt, y + 0.012f, z}, {wt, y - 0.02f, z},
                      {-wt, y - 0.02f, z}, {-wt, y + 0.012f, z}, {-wt * 0.6f, y + 0.025f, z}});
    }
    body.Loft(roof, true, true);
    // Pillars: bars along the glasshouse's upper corners (windscreen and rear window edges) and
    // one upright between the side windows.
    for (float sign : {-1.0f, 1.0f}) {
      auto corner = [&](float s) {
        float wt = std::max(0.1f, p.GlassHalfWidth(s) - b.roofTaper);
        return Vec3(sign * (wt + 0.004f), p.RoofLine(s) + 0.004f, p.Z(s));
      };
      std::vector<Vec3> front, rear;
      for (int i = 0; i <= 8; ++i) {
        float t = static_cast<float>(i) / 8.0f;
        front.push_back(corner(b.cabinStart + (b.roofStart - b.cabinStart) * t));
        rear.push_back(corner(b.roofEnd + (b.cabinEnd - b.roofEnd) * t));
      }
      body.Tube(front, 0.035f, 6);
      body.Tube(rear, b.cabinEnd > 0.93f ? 0.05f : 0.07f, 6);
      float mid = (b.roofStart + b.roofEnd) * 0.5f;
      body.Tube({GlassEdge(p, b, mid, sign, false) + Vec3(sign * 0.006f, 0, 0), corner(mid)}, 0.035f, 6);
    }
  }
}

void BuildDetails(const BodyProfile& p, const CarBodyShape& b, MeshBuilder& body, MeshBuilder& trim,
                  MeshBuilder& chrome, MeshBuilder& lamps, MeshBuilder& tails, MeshBuilder& plates) {
  const float L = b.length, W = b.width;
  const float front = L * 0.5f, rear = -L * 0.5f;
  const float sill = p.sill();
  const float noseTop = p.Top(0.03f), tailTop = p.Top(0.97f);

  // Headlamps, set into the rounded nose.
  float ly = noseTop - 0.07f;
  const float lampZ = p.Z(0.02f) + 0.04f, tailZ = p.Z(0.985f) - 0.03f;
  for (float sx : {-1.0f, 1.0f}) {
    float x = sx * (W * 0.5f * 0.86f - 0.16f);
    switch (b.lights) {
      case 0: lamps.Box({x, ly, lampZ - 0.06f}, {0.36f, 0.055f, 0.12f}); break;
      case 1: lamps.CylinderZ(lampZ - 0.12f, lampZ, 0.085f, {x, ly - 0.02f}, 20); break;
      case 2:
        lamps.CylinderZ(lampZ - 0.12f, lampZ, 0.062f, {x + sx * 0.07f, ly - 0.02f}, 16);
        lamps.CylinderZ(lampZ - 0.12f, lampZ, 0.062f, {x - sx * 0.1f, ly - 0.02f}, 16);
        break;
      default: lamps.Box({x, ly - 0.03f, lampZ - 0.06f}, {0.3f, 0.14f, 0.12f}); break;
    }
  }
  // Tail lamps.
  float ty = tailTop - 0.09f;
  switch (b.lights) {
    case 0: tails.Box({0.0f, ty, tailZ + 0.05f}, {W * 0.78f, 0.05f, 0.12f}); break;
    case 1:
      for (float sx : {-1.0f, 1.0f})
        for (float off : {0.24f, 0.44f}) tails.CylinderZ(tailZ, tailZ + 0.1f, 0.07f, {sx * (W * 0.5f - off), ty}, 16);
      break;
    case 2:
      for (float sx : {-1.0f, 1.0f}) tails.Box({sx * (W * 0.5f - 0.14f), ty - 0.1f, tailZ + 0.06f}, {0.11f, 0.3f, 0.13f});
      break;
    default:
      for (float sx : {-1.0f, 1.0f}) tails.Box({sx * (W * 0.5f - 0.27f), ty, tailZ + 0.06f}, {0.36f, 0.1f, 0.13f});
      break;
  }

  // Grille, intake, diffuser and side skirts.
  float gy = sill + (noseTop - sill) * 0.45f;
  const float gh = std::max(0.06f, (noseTop - sill) * 0.28f), gz = front - 0.03f;
  switch (b.grille) {
    case 0:  // an opening with chrome slats across it
      trim.Box({0.0f, gy, gz}, {W * 0.42f, gh, 0.1f});
      for (int k = 0; k < 3; ++k)
        chrome.Box({0.0f, gy - gh * 0.5f + gh * (0.25f + 0.25f * k), gz + 0.008f}, {W * 0.41f, 0.012f, 0.1f});
      chrome.Box({0.0f, gy + gh * 0.5f, gz + 0.005f}, {W * 0.43f, 0.015f, 0.1f});
      break;
    case 1:  // a wide, deep mesh
      trim.Box({0.0f, gy, gz}, {W * 0.55f, gh * 1.2f, 0.1f});
      for (int k = -4; k <= 4; ++k) trim.Box({W * 0.06f * k, gy, gz + 0.01f}, {0.012f, gh * 1.15f, 0.1f});
      for (int k = -1; k <= 1; ++k) trim.Box({0.0f, gy + gh * 0.35f * k, gz + 0.01f}, {W * 0.54f, 0.012f, 0.1f});
      chrome.Box({0.0f, gy - gh * 0.6f, gz + 0.004f}, {W * 0.56f, 0.014f, 0.1f});
      break;
    case 2:  // a split pair with a painted bar between
      for (float sx : {-1.0f, 1.0f}) {
        trim.Box({sx * W * 0.11f, gy, gz}, {W * 0.17f, gh * 1.1f, 0.1f});
        chrome.Box({sx * W * 0.11f, gy + gh * 0.58f, gz + 0.006f}, {W * 0.18f, 0.014f, 0.09f});
      }
      break;
    default:  // no grille, only a slim intake low in the bumper
      break;
  }
  trim.Box({0.0f, sill + 0.06f, front - 0.04f}, {W * 0.7f, 0.07f, 0.1f});
  trim.Box({0.0f, sill + 0.05f, rear + 0.05f}, {W * 0.86f, 0.1f, 0.12f});
  float archFront = b.wheelBase * 0.5f - p.archRadius(), archRear = -b.wheelBase * 0.5f + p.archRadius();
  for (float sx : {-1.0f, 1.0f})
    trim.Box({sx * (W * 0.5f * 0.96f), sill + 0.035f, (archFront + archRear) * 0.5f},
             {0.05f, 0.07f, std::max(0.1f, archFront - archRear)});
  // Dark wheel wells behind the tyres.
  for (float axle : {b.wheelBase * 0.5f, -b.wheelBase * 0.5f}) {
    float sAxle = 0.5f - axle / L;
    float top = std::min(b.wheelRadius + p.archRadius() - 0.02f, p.Top(sAxle) - b.shoulder - 0.05f);
    trim.Box({0.0f, (sill + 0.02f + top) * 0.5f, axle}, {W - 0.3f, top - sill - 0.02f, p.archRadius() * 1.9f});
  }

  // Plates.
  plates.Box({0.0f, sill + 0.17f, front + 0.004f}, {0.5f, 0.11f, 0.02f});
  plates.Box({0.0f, sill + (tailTop - sill) * 0.5f, rear - 0.004f}, {0.5f, 0.11f, 0.02f});

  // Exhausts.
  for (float sx : b.archetype == CarBodyShape::Archetype::Supercar || b.archetype == CarBodyShape::Archetype::Muscle
                      ? std::vector<float>{-0.3f, 0.3f}
                      : std::vector<float>{-W * 0.3f})
    chrome.CylinderZ(rear - 0.05f, rear + 0.12f, 0.045f, {sx, sill + 0.06f}, 14);

  // Door gaps and handles on the sides: one door each side on two-door bodies, two on the others.
  bool twoDoor = b.archetype == CarBodyShape::Archetype::Coupe || b.archetype == CarBodyShape::Archetype::Roadster ||
                 b.archetype == CarBodyShape::Archetype::Supercar || b.archetype == CarBodyShape::Archetype::Muscle ||
                 b.archetype == CarBodyShape::Archetype::Pickup;
  float d0 = b.cabinStart + 0.035f;
  float d1 = twoDoor ? std::min(b.cabinEnd - 0.04f, d0 + 1.15f / L) : (b.roofStart + b.roofEnd) * 0.5f;
  float d2 = twoDoor ? -1.0f : std::min(b.cabinEnd - 0.03f, d1 + 0.95f / L);
  for (float sx : {-1.0f, 1.0f}) {
    for (float s : {d0, d1, d2}) {
      if (s < 0.0f) continue;
      float z = p.Z(s), bottom = p.Bottom(s), top = p.belt() - 0.03f;
      if (top - bottom < 0.15f) continue;
      float x = sx * (p.HalfWidth(s) * 0.995f + 0.002f);
      trim.Box({x, (bottom + top) * 0.5f + 0.02f, z}, {0.006f, top - bottom - 0.06f, 0.008f});
    }
    for (float s : {d1, d2}) {
      if (s < 0.0f) continue;
      float hs = s - 0.25f / L;
      chrome.Box({sx * (p.HalfWidth(hs) * 0.995f + 0.008f), p.belt() - 0.1f, p.Z(hs)}, {0.015f, 0.025f, 0.12f});
    }
  }

  // Mirrors.
  float ms = b.cabinStart + 0.04f;
  for (float sx : {-1.0f, 1.0f}) {
    float x = sx * (p.GlassHalfWidth(ms) + 0.08f);
    Vec3 root{sx * p.GlassHalfWidth(ms), p.belt() + 0.03f, p.Z(ms)};
    if (b.mirrors == 2) {
      Vec3 head{x * 1.04f, p.belt() + 0.12f, p.Z(ms) - 0.02f};
      chrome.Beam(root, head, 0.02f, 0.02f, {0, 0, 1});
      chrome.CylinderZ(head.z - 0.07f, head.z + 0.01f, 0.05f, {head.x, head.y}, 14);
    } else {
      (b.mirrors == 1 ? trim : body).Box({x, p.belt() + 0.08f, p.Z(ms)}, {0.13f, 0.08f, 0.1f});
      trim.Beam(root, {x, p.belt() + 0.07f, p.Z(ms)}, 0.03f, 0.03f, {0, 0, 1});
    }
  }

  // A rally car's kit: a roof scoop, four lamps across the nose and mud flaps behind the wheels.
  if (b.archetype == CarBodyShape::Archetype::Rally) {
    float rs = (b.roofStart + b.roofEnd) * 0.5f;
    body.Box({0.0f, p.RoofLine(rs) + 0.05f, p.Z(rs - 0.05f)}, {0.32f, 0.07f, 0.34f});
    trim.Box({0.0f, p.RoofLine(rs) + 0.05f, p.Z(rs - 0.05f) + 0.171f}, {0.26f, 0.04f, 0.01f});
    for (float x : {-0.42f, -0.14f, 0.14f, 0.42f}) {
      lamps.CylinderZ(front - 0.02f, front + 0.05f, 0.075f, {x * W / 1.8f, gy - gh * 0.3f}, 16);
      trim.CylinderZ(front - 0.05f, front - 0.01f, 0.085f, {x * W / 1.8f, gy - gh * 0.3f}, 16);
    }
    for (float axle : {b.wheelBase * 0.5f, -b.wheelBase * 0.5f})
      for (float sx : {-1.0f, 1.0f})
        trim.Box({sx * (W * 0.5f - 0.17f), sill + 0.02f, axle - p.archRadius() - 0.04f}, {0.24f, 0.22f, 0.015f});
  }

  // Rear wing.
  if (b.spoiler > 0.0f) {
    float sz = p.Z(0.955f), deck = p.Top(0.955f);
    body.Box({0.0f, deck + b.spoiler, sz}, {W * 0.84f, 0.03f, 0.24f});
    for (float sx : {-1.0f, 1.0f})
      body.Beam({sx * W * 0.28f, deck, sz + 0.03f}, {sx * W * 0.28f, deck + b.spoiler, sz}, 0.03f, 0.12f, {1, 0, 0});
  }

  // Load bed: a dark floor inside the rails behind the cab.
  if (b.bed) {
    float s0 = b.cabinEnd + 0.02f, s1 = 0.97f;
    float len = p.Z(s0) - p.Z(s1);
    float w = p.HalfWidth((s0 + s1) * 0.5f) - 0.08f;
    trim.Box({0.0f, p.Top((s0 + s1) * 0.5f) + 0.012f, (p.Z(s0) + p.Z(s1)) * 0.5f}, {w * 2.0f, 0.01f, len});
  }
}

// What shows through the glass of a closed car: the dashboard, the seats with their head rests
// and the steering wheel.
void BuildInterior(const BodyProfile& p, const CarBodyShape& b, MeshBuilder& seats, MeshBuilder& dark) {
  if (b.openTop) return;
  const float floor = p.belt() - 0.02f;
  const float s0 = b.cabinStart, s1 = b.cabinEnd;
  const float dashS = s0 + (b.roofStart - s0) * 0.45f;
  const float w = p.GlassHalfWidth(dashS) - 0.04f;
  dark.Box({0.0f, floor + 0.07f, p.Z(dashS)}, {w * 2.0f, 0.14f, 0.3f});
  const float frontS = std::min(b.roofStart + 0.04f, (b.roofStart + b.roofEnd) * 0.5f);
  const float headroom = std::max(0.25f, p.RoofLine(frontS) - floor);
  auto seat = [&](float x, float s, float width) {
    float z = p.Z(s);
    float back = std::min(0.42f, headroom * 0.62f);
    seats.Box({x, floor + back * 0.5f, z}, {width, back, 0.12f});
    seats.Box({x, floor + back + 0.08f, z - 0.02f}, {width * 0.55f, 0.14f, 0.1f});
  };
  for (float sx : {-1.0f, 1.0f}) seat(sx * w * 0.48f, frontS, w * 0.78f);
  const bool twoRows = !b.bed && s1 - s0 > 0.36f && b.archetype != CarBodyShape::Archetype::Supercar;
  if (twoRows) {
    float rearS = std::min(s1 - 0.08f, frontS + 0.85f / b.length);
    if (p.RoofLine(rearS) - floor > 0.3f)
      for (float sx : {-1.0f, 1.0f}) seat(sx * w * 0.48f, rearS, w * 0.8f);
  }
  const float wheelZ = p.Z(dashS) - 0.22f;
  dark.CylinderZ(wheelZ - 0.02f, wheelZ + 0.02f, 0.17f, {-w * 0.48f, floor + 0.22f}, 16);
}

}  // namespace

float CarModelBuilder::WheelSize(const CarBodyShape& shape) { return shape.wheelRadius * 2.0f; }

CarModel CarModelBuilder::Build(Engine& engine, const std::string& name, const CarBodyShape& input, Color paint,
                                Transform* parent, std::shared_ptr<Material> sharedPaint) {
  CarBodyShape b = input;
  b.Clamp();
  BodyProfile p(b);

  CarModel car;
  car.root = engine.CreateObject(name, parent);
  Transform* root = car.root->transform();
  if (sharedPaint) {
    car.paint = std::move(sharedPaint);
  } else {
    car.paint = Mat("CarPaint", paint, 0.8f, 0.3f);
    car.paint->clearCoat = 1.0f;
  }
  car.wheelSize = WheelSize(b);

  MeshBuilder body, glass, trim, chrome, lamps, tails, plates, seats;
  BuildBody(p, b, body, glass, trim);
  BuildDetails(p, b, body, trim, chrome, lamps, tails, plates);
  BuildInterior(p, b, seats, trim);

  Part(engine, root, "Body", body, car.paint, &car.body);
  car.body->tag = "ColorBody";
  Part(engine, root, "Interior", seats, Mat("CarSeats", {0.16f, 0.15f, 0.15f, 1}, 0.25f));
  Part(engine, root, "Glass", glass, Mat("CarGlass", {0.1f, 0.14f, 0.18f, 0.55f}, 0.97f, 0.0f));
  Part(engine, root, "Trim", trim, Mat("CarTrim", {0.035f, 0.035f, 0.04f, 1}, 0.3f));
  Part(engine, root, "Chrome", chrome, Mat("CarChrome", {0.85f, 0.86f, 0.88f, 1}, 0.92f, 1.0f));
  Part(engine, root, "HeadLights", lamps, Mat("HeadLight", {1.0f, 0.97f, 0.88f, 1}, 0.9f, 0.0f, true));
  Part(engine, root, "TailLights", tails, Mat("TailLight", {0.85f, 0.04f, 0.05f, 1}, 0.9f, 0.0f, true));
  Part(engine, root, "Plates", plates, Mat("Plate", {0.92f, 0.92f, 0.88f, 1}, 0.4f));

  GameObject* mounts = engine.CreateObject("Wheel Models", root);
  const float track = b.width * 0.5f - kTyreWidth * car.wheelSize * 0.5f - 0.015f + b.fenderFlare * 0.6f;
  const char* names[4] = {"FL", "FR", "RL", "RR"};
  for (int i = 0; i < 4; ++i) {
    float x = (i % 2 == 0) ? -track : track;
    float z = (i < 2) ? b.wheelBase * 0.5f : -b.wheelBase * 0.5f;
    GameObject* m = engine.CreateObject(names[i], mounts->transform());
    m->transform()->localPosition = {x, b.wheelRadius, z};
    car.wheelMounts[i] = m->transform();
  }
  return car;
}

void CarModelBuilder::FitWheels(Engine& engine, const CarModel& car, const WheelStyle& style) {
  for (int i = 0; i < 4; ++i) {
    Transform* mount = car.wheelMounts[i];
    if (!mount) continue;
    GameObject* w = WheelModelBuilder::Build(engine, "Wheel", style, mount);
    if (i % 2 == 1) w->transform()->localRotation = glm::angleAxis(kPi, Vec3(0, 1, 0));
    w->transform()->localScale = Vec3(car.wheelSize);
  }
}

}  // namespace pl
