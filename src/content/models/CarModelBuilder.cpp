#include "content/models/CarModelBuilder.h"

#include <algorithm>
#include <cmath>

#include "content/models/BodyProfile.h"
#include "content/models/MeshBuilder.h"
#include "content/models/WheelModelBuilder.h"
#include "platform/engine/Engine.h"
#include "platform/engine/graphics/Mesh.h"
#include "platform/engine/graphics/MeshRenderer.h"

namespace pl {
namespace {

constexpr float kPi = 3.14159265f;
// Tyre width of a WheelModelBuilder wheel, as a share of its diameter.
constexpr float kTyreWidth = 0.32f;


using A = CarBodyShape::Archetype;

bool Sporty(const CarBodyShape& b) {
  return b.archetype == A::Coupe || b.archetype == A::Roadster || b.archetype == A::Supercar ||
         b.archetype == A::Muscle || b.archetype == A::Rally || b.archetype == A::Convertible;
}
bool OffRoad(const CarBodyShape& b) { return b.archetype == A::Suv || b.archetype == A::Pickup; }

// The right half of the lower body's section at s, from the top centre round to the bottom
// centre. The shoulder is a crease: its point comes twice, so the bonnet or deck and the side
// are smoothed apart.
std::vector<Vec2> BodySection(const BodyProfile& p, const CarBodyShape& b, float s) {
  float yt = p.Top(s), yb = p.Bottom(s), w = p.HalfWidth(s);
  float h = yt - yb;
  float r = std::max(0.005f, std::min({b.shoulder, h * 0.3f, w * 0.3f}));
  float wt = w * (1.0f - p.tumble());
  const float crown = b.archetype == A::Van ? 0.012f : 0.025f;
  Vec2 shoulder{wt - r * 0.29f, yt - r * 0.29f}, sill{w * 0.97f, yb + std::min(0.06f, h * 0.2f)};
  // The side's fullest line keeps its height along the car (halfway down from the belt to the
  // sill), so the panel stays flat past the arches instead of following their cut.
  const float side = std::clamp(yt - (yt - p.sill()) * 0.5f, sill.y + 0.01f, yt - r - 0.01f);
  return {{0.0f, yt + crown},
          {w * 0.5f, yt + crown * 0.75f},
          {wt - r, yt},
          shoulder,
          shoulder,
          {wt, yt - r},
          {w, side},
          sill,
          {w * 0.88f, yb},
          {0.0f, yb}};
}

std::vector<Vec3> BodyRing(const BodyProfile& p, const CarBodyShape& b, float s) {
  std::vector<Vec2> right = BodySection(p, b, s);
  float z = p.Z(s);
  std::vector<Vec3> ring;
  for (const Vec2& q : right) ring.push_back({q.x, q.y, z});
  for (size_t i = right.size() - 2; i >= 1; --i) ring.push_back({-right[i].x, right[i].y, z});
  return ring;
}

// A point of the glasshouse: u runs 0 (roof centre) through 0.3 (the roof's edge) to 1 (the
// glass foot at the belt).
Vec3 GlassAt(const BodyProfile& p, float s, float u, float sign) {
  float wb = p.GlassHalfWidth(s), wt = p.RoofHalfWidth(s), top = p.RoofLine(s);
  float y0 = p.belt() - 0.02f, hgt = top - y0;
  const Vec2 q[] = {{0.0f, top + 0.012f},
                    {wt * 0.6f, top + 0.008f},
                    {wt, top},
                    {wt + (wb - wt) * 0.55f, y0 + hgt * 0.55f},
                    {wb, y0}};
  const float at[] = {0.0f, 0.18f, 0.3f, 0.65f, 1.0f};
  u = std::clamp(u, 0.0f, 1.0f);
  int i = 0;
  while (i < 3 && u > at[i + 1]) ++i;
  Vec2 pt = q[i] + (q[i + 1] - q[i]) * ((u - at[i]) / (at[i + 1] - at[i]));
  return {sign * pt.x, pt.y, p.Z(s)};
}

std::vector<Vec3> GlassRing(const BodyProfile& p, float s) {
  std::vector<Vec3> ring;
  for (float u : {0.0f, 0.18f, 0.3f, 0.65f, 1.0f}) ring.push_back(GlassAt(p, s, u, 1.0f));
  ring.push_back({0.0f, p.belt() - 0.02f, p.Z(s)});
  for (float u : {1.0f, 0.65f, 0.3f, 0.18f}) ring.push_back(GlassAt(p, s, u, -1.0f));
  return ring;
}

// A thin panel laid on a surface: `at(s, u)` gives the surface points over [s0, s1] x [u0, u1];
// the panel stands `thick` proud of it (out from the car's middle) and closes underneath.
template <typename Surface>
void Skin(MeshBuilder& out, const Surface& at, float s0, float s1, float u0, float u1, int ns, int nu, float thick,
          float centreY) {
  if (s1 <= s0 || u1 <= u0) return;
  auto normal = [&](float s, float u) {
    const float e = 1e-3f;
    Vec3 du = at(s, u + e) - at(s, u - e), ds = at(s + e, u) - at(s - e, u);
    Vec3 n = glm::cross(du, ds);
    float len = glm::length(n);
    Vec3 p = at(s, u);
    Vec3 out = p - Vec3(0.0f, centreY, p.z);
    if (len < 1e-9f) return glm::normalize(out);
    n /= len;
    return glm::dot(n, out) < 0.0f ? -n : n;
  };
  std::vector<std::vector<Vec3>> rings;
  for (int i = 0; i <= ns; ++i) {
    float s = s0 + (s1 - s0) * static_cast<float>(i) / ns;
    std::vector<Vec3> ring;
    for (int j = 0; j <= nu; ++j) {
      float u = u0 + (u1 - u0) * static_cast<float>(j) / nu;
      ring.push_back(at(s, u) + normal(s, u) * thick);
    }
    for (int j = nu; j >= 0; --j) {
      float u = u0 + (u1 - u0) * static_cast<float>(j) / nu;
      ring.push_back(at(s, u) - normal(s, u) * 0.002f);
    }
    rings.push_back(std::move(ring));
  }
  MeshBuilder panel;
  panel.Loft(rings, true, true);
  if (panel.SignedVolume() < 0.0) panel.FlipFaces();
  out.Append(panel);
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

// Where the side glass ends and the rear pillar begins.
float SideGlassEnd(const CarBodyShape& b) {
  switch (b.archetype) {
    case A::Van: return std::min(b.roofEnd - 0.05f, b.roofStart + 0.14f);
    case A::Pickup: return b.cabinEnd - 0.035f;
    case A::Sedan: return b.roofEnd + 0.01f;
    case A::Hatchback:
    case A::Rally: return b.roofEnd - 0.05f;
    case A::Wagon:
    case A::Suv: return b.roofEnd - 0.025f;
    default: return b.roofEnd + 0.02f;
  }
}

struct Parts {
  MeshBuilder body, glass, trim, chrome, lamps, tails, plates, seats, indicators;
};

void BuildShell(const BodyProfile& p, const CarBodyShape& b, Parts& out) {
  const int stations = 40;
  const float end = p.bodyEnd();
  std::vector<std::vector<Vec3>> rings;
  for (int i = 0; i <= stations; ++i) {
    float t = static_cast<float>(i) / stations;
    // Denser near the ends, where the body rounds off.
    float s = 0.5f - 0.5f * std::cos(t * kPi);
    s = (0.6f * s + 0.4f * t) * end;
    rings.push_back(BodyRing(p, b, s));
  }
  out.body.Loft(rings, true, true);
}

void BuildBed(const BodyProfile& p, const CarBodyShape& b, Parts& out) {
  if (!b.bed) return;
  const float s0 = p.bodyEnd() - 0.002f, s1 = 1.0f;
  const float rim = p.belt() + 0.015f, floor = p.bedFloor();
  const float wall = 0.055f;
  // The sides: a thin wall from the sill (cut round the rear wheel) up to the rim.
  for (float sign : {-1.0f, 1.0f}) {
    std::vector<std::vector<Vec3>> rings;
    for (int i = 0; i <= 16; ++i) {
      float s = s0 + (s1 - s0) * static_cast<float>(i) / 16.0f;
      float w = p.HalfWidth(s), lo = std::min(p.ArchLine(s), rim - 0.1f), z = p.Z(s);
      std::vector<Vec3> ring = {{w - wall, rim, z}, {w - 0.01f, rim + 0.012f, z}, {w, rim - 0.02f, z},
                                {w, lo + 0.04f, z},  {w * 0.98f, lo, z},          {w - wall, lo, z}};
      if (sign < 0)
        for (Vec3& q : ring) q.x = -q.x;
      rings.push_back(ring);
    }
    MeshBuilder side;
    side.Loft(rings, true, true);
    if (side.SignedVolume() < 0.0) side.FlipFaces();
    out.body.Append(side);
  }
  const float zFront = p.Z(s0), zBack = p.Z(s1), w = p.HalfWidth(0.95f);
  // Tailgate with its black handle, the floor with ribs, the wheel tubs and the frame under it.
  out.body.Box({0.0f, (p.sill() + 0.06f + rim) * 0.5f, zBack + 0.03f}, {w * 2.0f - 0.02f, rim - p.sill() - 0.06f, 0.06f});
  out.trim.Box({0.0f, rim - 0.07f, zBack - 0.002f}, {0.28f, 0.05f, 0.02f});
  out.body.Box({0.0f, (floor + rim) * 0.5f, zFront - 0.025f}, {w * 2.0f - 0.04f, rim - floor, 0.05f});
  out.trim.Box({0.0f, floor - 0.02f, (zFront + zBack) * 0.5f}, {w * 2.0f - wall * 2.0f, 0.04f, zFront - zBack - 0.02f});
  for (int k = -3; k <= 3; ++k)
    out.trim.Box({k * w * 0.26f, floor + 0.008f, (zFront + zBack) * 0.5f}, {0.035f, 0.016f, zFront - zBack - 0.1f});
  const float axle = -b.wheelBase * 0.5f;
  for (float sign : {-1.0f, 1.0f})
    out.trim.Box({sign * (w - wall - 0.12f), (floor + b.wheelRadius + p.archRadius()) * 0.5f + 0.02f, axle},
                 {0.24f, b.wheelRadius + p.archRadius() - floor + 0.04f, p.archRadius() * 2.0f});
  out.trim.Box({0.0f, (p.sill() + floor) * 0.5f, (zFront + zBack) * 0.5f}, {w * 1.6f, floor - p.sill(), zFront - zBack - 0.1f});
}

// The glasshouse: tinted glass all round, a painted roof and pillars laid over it, black trim
// along the window line. Open cars keep only the windscreen in its frame.
void BuildCabin(const BodyProfile& p, const CarBodyShape& b, Parts& out) {
  const float c0 = b.cabinStart, c1 = b.cabinEnd, r0 = b.roofStart, r1 = b.roofEnd;
  const float glassEnd = b.openTop ? c0 + (r0 - c0) * 0.7f : c1;
  std::vector<std::vector<Vec3>> glassRings;
  const int gs = 16;
  for (int i = 0; i <= gs; ++i) {
    float s = c0 + (glassEnd - c0) * static_cast<float>(i) / gs;
    glassRings.push_back(GlassRing(p, s));
  }
  out.glass.Loft(glassRings, true, true);

  const float cy = p.belt() * 0.8f;
  const bool chromeLine = b.grade >= 0.5f && !Sporty(b);
  for (float sign : {-1.0f, 1.0f}) {
    auto glass = [&](float s, float u) { return GlassAt(p, s, u, sign); };
    // Windscreen pillars, and for open cars the frame's top rail.
    Skin(out.body, glass, c0, b.openTop ? glassEnd : r0 + 0.01f, 0.25f, 0.37f, 8, 2, 0.012f, cy);
    if (b.openTop) continue;
    float sideEnd = SideGlassEnd(b);
    // The rear pillar covers the side back from where the side glass ends.
    Skin(out.body, glass, sideEnd, c1, 0.26f, 1.0f, 8, 4, 0.012f, cy);
    // A black window line at the belt and a black centre pillar on four-door bodies.
    Skin(chromeLine ? out.chrome : out.trim, glass, c0 + 0.01f, sideEnd, 0.94f, 1.0f, 10, 1, 0.01f, cy);
    const bool fourDoor = b.archetype == A::Sedan || b.archetype == A::Hatchback || b.archetype == A::Wagon ||
                          b.archetype == A::Suv || b.archetype == A::Rally;
    if (fourDoor) {
      float sb = (r0 + r1) * 0.5f - 0.02f;
      Skin(out.trim, glass, sb - 0.012f, sb + 0.012f, 0.31f, 0.97f, 1, 5, 0.01f, cy);
    }
    if (b.archetype == A::Van || b.archetype == A::Pickup) {
      float sb = std::min(sideEnd - 0.01f, r0 + 0.1f);
      if (b.archetype == A::Van) Skin(out.trim, glass, sb - 0.01f, sb + 0.01f, 0.31f, 0.97f, 1, 5, 0.01f, cy);
    }
  }
  if (b.openTop) {
    // Top rail of the windscreen frame.
    float s = glassEnd;
    float wt = p.RoofHalfWidth(s), y = p.RoofLine(s);
    out.body.Beam({-wt - 0.01f, y + 0.005f, p.Z(s)}, {wt + 0.01f, y + 0.005f, p.Z(s)}, 0.05f, 0.035f, {0, 0, 1});
    return;
  }
  // The roof panel: a slab over the top of the glass with a rounded edge.
  std::vector<std::vector<Vec3>> roof;
  const float s0 = r0 - 0.03f, s1 = std::min(c1 - 0.005f, r1 + 0.03f);
  for (int i = 0; i <= 10; ++i) {
    float s = s0 + (s1 - s0) * static_cast<float>(i) / 10.0f;
    float y = p.RoofLine(s);
    float wt = p.RoofHalfWidth(s) + 0.014f;
    float z = p.Z(s);
    roof.push_back({{0.0f, y + 0.028f, z}, {wt * 0.6f, y + 0.024f, z}, {wt - 0.02f, y + 0.016f, z}, {wt, y - 0.004f, z},
                    {wt - 0.01f, y - 0.02f, z}, {-wt + 0.01f, y - 0.02f, z}, {-wt, y - 0.004f, z},
                    {-wt + 0.02f, y + 0.016f, z}, {-wt * 0.6f, y + 0.024f, z}});
  }
  out.body.Loft(roof, true, true);
}

void BuildDetails(const BodyProfile& p, const CarBodyShape& b, Parts& out) {
  MeshBuilder &body = out.body, &trim = out.trim, &chrome = out.chrome, &lamps = out.lamps, &tails = out.tails;
  const float L = b.length;
  // Details stand a little proud of the nose and tail faces.
  const float front = L * 0.5f + 0.02f, rear = p.Z(1.0f) - 0.02f;
  const float sill = p.sill();
  const float noseTop = p.Top(0.0f), tailTop = b.bed ? p.belt() : p.Top(1.0f);
  const float noseW = p.HalfWidth(0.0f), tailW = p.HalfWidth(1.0f);
  const float g = b.grade;
  const bool sporty = Sporty(b), offRoad = OffRoad(b);

  // Headlamps on the nose's upper corners: a black housing with the lamp glass in front of it.
  // Inside the nose face's rounded edge, so that no corner of a lamp stands out of it.
  const float ly = noseTop - std::min(0.1f, (noseTop - sill) * 0.26f);
  for (float sx : {-1.0f, 1.0f}) {
    float x = sx * (noseW - 0.25f);
    switch (b.lights) {
      case 0:  // a slim strip
        trim.Box({x, ly, front - 0.02f}, {0.36f, 0.07f, 0.05f});
        lamps.Box({x, ly, front - 0.005f}, {0.33f, 0.045f, 0.04f});
        break;
      case 1:  // a single round lamp
        trim.CylinderZ(front - 0.06f, front - 0.01f, 0.1f, {x, ly - 0.025f}, 14);
        lamps.CylinderZ(front - 0.04f, front + 0.0f, 0.078f, {x, ly - 0.025f}, 14);
        break;
      case 2:  // twin round lamps
        trim.Box({x, ly - 0.025f, front - 0.03f}, {0.34f, 0.15f, 0.04f});
        for (float dx : {0.075f, -0.09f}) lamps.CylinderZ(front - 0.04f, front + 0.0f, 0.058f, {x + sx * dx, ly - 0.025f}, 16);
        break;
      default:  // a tall square block
        trim.Box({x, ly - 0.04f, front - 0.03f}, {0.32f, 0.17f, 0.04f});
        lamps.Box({x, ly - 0.04f, front - 0.01f}, {0.28f, 0.13f, 0.03f});
        break;
    }
    // Amber indicators under the lamps.
    out.indicators.Box({sx * (noseW - 0.12f), ly - 0.13f, front - 0.02f}, {0.1f, 0.03f, 0.03f});
  }
  // Tail lamps.
  const float ty = tailTop - std::min(0.1f, (tailTop - sill) * 0.25f);
  const float tz = rear + 0.01f;
  switch (b.lights) {
    case 0: tails.Box({0.0f, ty, tz}, {tailW * 1.7f, 0.06f, 0.04f}); break;
    case 1:
      for (float sx : {-1.0f, 1.0f})
        for (float off : {0.22f, 0.42f}) tails.CylinderZ(tz - 0.02f, tz + 0.02f, 0.065f, {sx * (tailW - off), ty}, 12);
      break;
    case 2:
      for (float sx : {-1.0f, 1.0f}) tails.Box({sx * (tailW - 0.12f), ty - 0.1f, tz}, {0.12f, 0.3f, 0.04f});
      break;
    default:
      for (float sx : {-1.0f, 1.0f}) tails.Box({sx * (tailW - 0.25f), ty, tz}, {0.36f, 0.11f, 0.04f});
      break;
  }
  for (float sx : {-1.0f, 1.0f}) chrome.Box({sx * (tailW - 0.3f), ty - 0.14f, tz}, {0.1f, 0.05f, 0.03f});

  // Grille, bumpers and intakes. A supercar and the open cars breathe through low intakes only.
  float gy = sill + (noseTop - sill) * 0.42f;
  const float gh = std::max(0.07f, (noseTop - sill) * 0.3f), gz = front - 0.025f;
  const float gw = noseW * 2.0f;
  switch (b.grille) {
    case 0:  // an opening with chrome slats across it
      trim.Box({0.0f, gy, gz}, {gw * 0.45f, gh, 0.04f});
      for (int k = 0; k < 3; ++k)
        chrome.Box({0.0f, gy - gh * 0.5f + gh * (0.25f + 0.25f * k), gz + 0.01f}, {gw * 0.44f, 0.014f, 0.03f});
      chrome.Box({0.0f, gy + gh * 0.5f, gz + 0.01f}, {gw * 0.46f, 0.018f, 0.03f});
      break;
    case 1:  // a wide, deep mesh
      trim.Box({0.0f, gy, gz}, {gw * 0.6f, gh * 1.2f, 0.04f});
      for (int k = -4; k <= 4; ++k) trim.Box({gw * 0.065f * k, gy, gz + 0.01f}, {0.014f, gh * 1.15f, 0.03f});
      for (int k = -1; k <= 1; ++k) trim.Box({0.0f, gy + gh * 0.35f * k, gz + 0.01f}, {gw * 0.59f, 0.014f, 0.03f});
      chrome.Box({0.0f, gy - gh * 0.62f, gz + 0.01f}, {gw * 0.6f, 0.016f, 0.03f});
      break;
    case 2:  // a split pair with a painted bar between
      for (float sx : {-1.0f, 1.0f}) {
        trim.Box({sx * gw * 0.11f, gy, gz}, {gw * 0.18f, gh * 1.1f, 0.04f});
        chrome.Box({sx * gw * 0.11f, gy + gh * 0.58f, gz + 0.01f}, {gw * 0.19f, 0.016f, 0.03f});
      }
      break;
    default:  // no grille, only intakes low in the bumper
      for (float sx : {-1.0f, 1.0f}) trim.Box({sx * gw * 0.3f, sill + 0.12f, gz}, {gw * 0.22f, 0.1f, 0.04f});
      break;
  }
  trim.Box({0.0f, sill + 0.07f, front - 0.03f}, {gw * 0.72f, 0.08f, 0.04f});
  trim.Box({0.0f, sill + 0.06f, rear + 0.03f}, {tailW * 1.8f, 0.1f, 0.05f});
  const float archFront = b.wheelBase * 0.5f - p.archRadius(), archRear = -b.wheelBase * 0.5f + p.archRadius();
  const float midS = p.S((archFront + archRear) * 0.5f);
  for (float sx : {-1.0f, 1.0f}) {
    float x = sx * p.HalfWidth(midS);
    // Sills: black on plain cars, a deeper painted skirt on the dearer sporty ones.
    if (sporty && g >= 0.4f) body.Box({x - sx * 0.015f, sill + 0.035f, (archFront + archRear) * 0.5f}, {0.05f, 0.09f, archFront - archRear - 0.1f});
    else trim.Box({x * 0.99f, sill + 0.03f, (archFront + archRear) * 0.5f}, {0.04f, 0.07f, std::max(0.1f, archFront - archRear)});
  }
  // Dark wheel wells behind the tyres, and black arch flares on the off-roaders and the rally car.
  for (float axle : {b.wheelBase * 0.5f, -b.wheelBase * 0.5f}) {
    float sAxle = p.S(axle);
    float top = std::min(b.wheelRadius + p.archRadius() - 0.02f, p.Top(sAxle) - b.shoulder - 0.05f);
    trim.Box({0.0f, (sill + 0.02f + top) * 0.5f, axle}, {b.width - 0.32f, top - sill - 0.02f, p.archRadius() * 1.9f});
    if (offRoad || b.archetype == A::Rally) {
      for (float sx : {-1.0f, 1.0f}) {
        std::vector<Vec3> arc;
        for (int k = 0; k <= 7; ++k) {
          float a = kPi * (0.08f + 0.84f * static_cast<float>(k) / 7.0f);
          float z = axle + std::cos(a) * (p.archRadius() + 0.02f);
          arc.push_back({sx * (p.HalfWidth(p.S(z)) + 0.01f), b.wheelRadius + std::sin(a) * (p.archRadius() + 0.02f), z});
        }
        trim.Tube(arc, 0.035f, 5);
      }
    }
  }

  // Plates.
  out.plates.Box({0.0f, sill + 0.2f, front - 0.005f}, {0.5f, 0.11f, 0.02f});
  out.plates.Box({0.0f, sill + (tailTop - sill) * 0.45f, rear - 0.005f}, {0.5f, 0.11f, 0.02f});

  // Fog lamps low in the bumper of the dearer everyday cars (the off-roaders get bars instead).
  if (!sporty && !offRoad && g >= 0.5f)
    for (float sx : {-1.0f, 1.0f}) {
      trim.CylinderZ(front - 0.04f, front - 0.005f, 0.055f, {sx * gw * 0.36f, sill + 0.13f}, 10);
      lamps.CylinderZ(front - 0.03f, front + 0.002f, 0.042f, {sx * gw * 0.36f, sill + 0.13f}, 10);
    }

  // Exhaust tips: more of them, and bigger, the dearer the car.
  {
    const int pairs = sporty ? (g >= 0.7f ? 2 : 1) : g >= 0.7f ? 1 : 0;
    const float r = 0.035f + 0.02f * g;
    std::vector<float> xs;
    if (pairs == 0) xs = {-tailW * 0.55f};
    else
      for (int k = 0; k < pairs; ++k)
        for (float sx : {-1.0f, 1.0f}) xs.push_back(sx * (tailW * 0.45f + k * r * 2.4f));
    for (float x : xs) chrome.CylinderZ(rear - 0.04f, rear + 0.12f, r, {x, sill + 0.07f}, 10);
  }

  // Door gaps and handles on the sides: one door each side on two-door bodies, two on the others.
  const bool twoDoor = b.archetype == A::Coupe || b.archetype == A::Roadster || b.archetype == A::Supercar ||
                       b.archetype == A::Muscle || b.archetype == A::Pickup || b.archetype == A::Convertible;
  float d0 = b.cabinStart + 0.03f;
  float d1 = twoDoor ? std::min(b.cabinEnd - 0.04f, d0 + 1.15f / L) : (b.roofStart + b.roofEnd) * 0.5f - 0.02f;
  float d2 = twoDoor ? -1.0f : std::min(SideGlassEnd(b) + 0.02f, d1 + 0.95f / L);
  if (b.archetype == A::Van) d1 = b.roofStart + 0.1f, d2 = d1 + 1.2f / L;
  for (float sx : {-1.0f, 1.0f}) {
    for (float s : {d0, d1, d2}) {
      if (s < 0.0f) continue;
      float bottom = p.Bottom(s) + 0.03f, top = p.belt() - 0.02f;
      if (top - bottom < 0.15f) continue;
      float x = sx * (p.HalfWidth(s) + 0.001f);
      trim.Box({x, (bottom + top) * 0.5f, p.Z(s)}, {0.006f, top - bottom, 0.008f});
    }
    for (float s : {d1, d2}) {
      if (s < 0.0f) continue;
      float hs = s - 0.22f / L;
      (g >= 0.5f ? chrome : trim).Box({sx * (p.HalfWidth(hs) + 0.006f), p.belt() - 0.09f, p.Z(hs)}, {0.014f, 0.025f, 0.12f});
    }
  }

  // Mirrors.
  float ms = b.cabinStart + 0.035f;
  for (float sx : {-1.0f, 1.0f}) {
    float x = sx * (p.GlassHalfWidth(ms) + 0.1f);
    Vec3 root{sx * p.GlassHalfWidth(ms), p.belt() + 0.03f, p.Z(ms)};
    if (b.mirrors == 2) {
      Vec3 head{x * 1.04f, p.belt() + 0.12f, p.Z(ms) - 0.02f};
      chrome.Beam(root, head, 0.02f, 0.02f, {0, 0, 1});
      chrome.CylinderZ(head.z - 0.07f, head.z + 0.01f, 0.05f, {head.x, head.y}, 14);
    } else {
      float big = b.archetype == A::Van || offRoad ? 1.3f : 1.0f;
      (b.mirrors == 1 ? trim : body).Box({x, p.belt() + 0.08f, p.Z(ms)}, {0.14f, 0.08f * big, 0.09f});
      trim.Beam(root, {x, p.belt() + 0.07f, p.Z(ms)}, 0.03f, 0.03f, {0, 0, 1});
    }
  }

  // A rally car's kit: a roof scoop, a pod of four lamps on the nose and mud flaps.
  if (b.archetype == A::Rally) {
    float rs = (b.roofStart + b.roofEnd) * 0.5f;
    const float roofTop = b.height + 0.02f;
    body.Box({0.0f, roofTop, p.Z(rs - 0.05f)}, {0.32f, 0.07f, 0.34f});
    trim.Box({0.0f, roofTop, p.Z(rs - 0.05f) + 0.171f}, {0.26f, 0.045f, 0.01f});
    trim.Box({0.0f, gy - gh * 0.3f, front}, {gw * 0.86f, 0.2f, 0.04f});
    for (float x : {-0.42f, -0.14f, 0.14f, 0.42f}) {
      lamps.CylinderZ(front, front + 0.035f, 0.075f, {x * gw, gy - gh * 0.3f}, 10);
      chrome.CylinderZ(front - 0.01f, front + 0.03f, 0.085f, {x * gw, gy - gh * 0.3f}, 10);
    }
    for (float axle : {b.wheelBase * 0.5f, -b.wheelBase * 0.5f})
      for (float sx : {-1.0f, 1.0f})
        trim.Box({sx * (b.width * 0.5f - 0.17f), sill + 0.02f, axle - p.archRadius() - 0.04f}, {0.24f, 0.22f, 0.015f});
  }

  // Bonnet scoop or power bulge on the dearer muscle cars and sports cars.
  if ((b.archetype == A::Muscle && g >= 0.3f) || (b.archetype == A::Roadster && g >= 0.6f)) {
    float s = b.cabinStart * 0.55f;
    float y = p.Top(s);
    body.Box({0.0f, y + 0.03f, p.Z(s)}, {0.5f, 0.07f, b.cabinStart * L * 0.45f});
    trim.Box({0.0f, y + 0.04f, p.Z(s) + b.cabinStart * L * 0.225f}, {0.4f, 0.05f, 0.01f});
  }

  // Rear wings: a lip on mid-priced sporty cars, a raised wing on the dearest; sized by family.
  float wing = b.spoiler;
  if (sporty && b.archetype != A::Convertible) wing = std::max(wing, g >= 0.75f ? 0.1f + 0.12f * g : 0.0f);
  if (b.archetype == A::Supercar) wing = g >= 0.5f ? std::max(wing, 0.18f + 0.1f * g) : 0.0f;
  if (b.archetype == A::Hatchback && g >= 0.6f) wing = std::max(wing, 0.05f);
  const float ws = b.cabinEnd > 0.93f ? std::min(b.roofEnd + 0.02f, 0.99f) : 0.975f;
  if (b.cabinEnd > 0.93f && wing > 0.0f) {
    // A roof spoiler over a hatch's tailgate.
    float y = p.RoofLine(std::min(ws, b.cabinEnd - 0.005f));
    body.Box({0.0f, y + 0.01f, p.Z(ws) - 0.05f}, {b.width * 0.72f, 0.035f, 0.26f});
  } else if (wing > 0.0f) {
    float sz = p.Z(ws), deck = p.Top(ws);
    body.Box({0.0f, deck + wing, sz}, {b.width * 0.86f, 0.03f, 0.26f});
    for (float sx : {-1.0f, 1.0f}) {
      body.Box({sx * b.width * 0.43f, deck + wing - 0.02f, sz}, {0.015f, 0.1f, 0.3f});
      body.Beam({sx * b.width * 0.28f, deck, sz + 0.03f}, {sx * b.width * 0.28f, deck + wing, sz}, 0.03f, 0.12f, {1, 0, 0});
    }
  } else if (sporty && g >= 0.4f && b.cabinEnd < 0.93f) {
    float sz = p.Z(0.985f), deck = p.Top(0.985f);
    body.Box({0.0f, deck + 0.02f, sz}, {tailW * 1.6f, 0.04f, 0.1f});
  }
  // Splitter and diffuser on the dearest sporty cars.
  if (sporty && g >= 0.6f) {
    trim.Box({0.0f, sill - 0.01f, front - 0.1f}, {gw * 0.9f, 0.025f, 0.25f});
    for (int k = -2; k <= 2; ++k) trim.Box({k * 0.16f, sill + 0.04f, rear + 0.12f}, {0.012f, 0.1f, 0.28f});
  }

  // Roof rails on the dearer estates and SUVs, a bull bar and step on the dearer off-roaders.
  if ((b.archetype == A::Wagon || b.archetype == A::Suv || b.archetype == A::Van) && g >= 0.3f && !b.openTop) {
    for (float sx : {-1.0f, 1.0f}) {
      std::vector<Vec3> rail;
      for (int k = 0; k <= 8; ++k) {
        float s = b.roofStart + 0.02f + (b.roofEnd - b.roofStart - 0.04f) * k / 8.0f;
        rail.push_back({sx * (p.RoofHalfWidth(s) - 0.05f), p.RoofLine(s) + 0.07f, p.Z(s)});
      }
      (g >= 0.7f ? chrome : trim).Tube(rail, 0.018f, 6);
      for (float t : {0.05f, 0.5f, 0.95f}) {
        float s = b.roofStart + (b.roofEnd - b.roofStart) * t;
        trim.Box({sx * (p.RoofHalfWidth(s) - 0.05f), p.RoofLine(s) + 0.04f, p.Z(s)}, {0.04f, 0.06f, 0.06f});
      }
    }
  }
  if (offRoad && g >= 0.5f) {
    float y0 = sill + 0.12f, y1 = noseTop - 0.05f, z = front + 0.09f;
    for (float sx : {-1.0f, 1.0f}) {
      (g >= 0.8f ? chrome : trim).Tube({{sx * gw * 0.3f, sill + 0.05f, front - 0.02f}, {sx * gw * 0.3f, y0, z}, {sx * gw * 0.28f, y1, z},
                                        {sx * gw * 0.05f, y1 + 0.03f, z}},
                                       0.03f, 6);
      trim.Box({sx * (p.HalfWidth(midS) + 0.06f), sill + 0.02f, (archFront + archRear) * 0.5f}, {0.12f, 0.03f, archFront - archRear - 0.1f});
    }
    (g >= 0.8f ? chrome : trim).Tube({{-gw * 0.3f, y0 + 0.12f, z}, {gw * 0.3f, y0 + 0.12f, z}}, 0.025f, 6);
    if (b.archetype == A::Pickup) {
      // A sports bar behind the cab.
      float s = p.bodyEnd() + 0.03f, y = p.belt() + 0.015f;
      for (float sx : {-1.0f, 1.0f})
        trim.Tube({{sx * (p.HalfWidth(s) - 0.08f), y, p.Z(s)}, {sx * (p.HalfWidth(s) - 0.15f), y + 0.35f, p.Z(s)}}, 0.035f, 6);
      trim.Tube({{-(p.HalfWidth(s) - 0.15f), y + 0.35f, p.Z(s)}, {p.HalfWidth(s) - 0.15f, y + 0.35f, p.Z(s)}}, 0.035f, 6);
    }
  }
}

// Twin livery stripes over the bonnet, roof and deck of the dearer sporty cars, in white or
// black against the paint.
void BuildStripes(const BodyProfile& p, const CarBodyShape& b, MeshBuilder& stripes) {
  if (!Sporty(b) || b.archetype == A::Convertible || b.grade < 0.5f) return;
  const float half = b.archetype == A::Supercar ? 0.06f : 0.09f, gap = 0.06f;
  for (float sx : {-1.0f, 1.0f}) {
    float x0 = sx > 0 ? gap : -gap - half * 2.0f, x1 = x0 + half * 2.0f;
    auto onBody = [&](float s, float u) {
      float x = x0 + (x1 - x0) * u;
      std::vector<Vec2> q = BodySection(p, b, s);
      float y = q[0].y + (q[1].y - q[0].y) * std::min(1.0f, std::abs(x) / std::max(0.01f, q[1].x));
      return Vec3(x, y, p.Z(s));
    };
    Skin(stripes, onBody, 0.01f, b.cabinStart - 0.005f, 0.0f, 1.0f, 12, 1, 0.004f, 0.0f);
    if (!b.bed && b.cabinEnd < 0.95f) Skin(stripes, onBody, b.cabinEnd + 0.01f, 0.99f, 0.0f, 1.0f, 6, 1, 0.004f, 0.0f);
    if (!b.openTop) {
      auto onRoof = [&](float s, float u) {
        float x = x0 + (x1 - x0) * u;
        float wt = p.RoofHalfWidth(s) + 0.014f;
        float y = p.RoofLine(s) + 0.028f - 0.004f * std::min(1.0f, std::abs(x) / (wt * 0.6f));
        return Vec3(x, y, p.Z(s));
      };
      Skin(stripes, onRoof, b.roofStart - 0.02f, std::min(b.cabinEnd - 0.01f, b.roofEnd + 0.02f), 0.0f, 1.0f, 6, 1,
           0.004f, 0.0f);
    }
  }
}

// What shows through the tinted glass: the dashboard, the seats with their head rests and the
// steering wheel; an open car's cockpit with its folded hood behind the seats.
void BuildInterior(const BodyProfile& p, const CarBodyShape& b, Parts& out) {
  const float s0 = b.cabinStart, s1 = b.cabinEnd;
  const float dashS = s0 + (b.roofStart - s0) * 0.45f;
  const float w = p.GlassHalfWidth(dashS) - 0.05f;
  const float frontS = b.openTop ? s0 + (s1 - s0) * 0.45f : std::min(b.roofStart + 0.04f, (b.roofStart + b.roofEnd) * 0.5f);
  const float roof = b.openTop ? b.height + 0.3f : p.RoofLine(frontS);
  // The seats sit low enough for a head under the roof, whatever the belt line.
  const float floor = std::clamp(roof - 0.95f, p.sill() + 0.1f, p.belt() - 0.1f);
  out.trim.Box({0.0f, p.belt() - 0.05f, p.Z(dashS)}, {w * 2.0f, 0.14f, 0.3f});
  auto seat = [&](float x, float s, float width) {
    float z = p.Z(s);
    float top = std::min(s == frontS ? roof : p.RoofLine(s), b.height) - 0.1f;
    float back = std::clamp(top - 0.16f - floor, 0.2f, 0.6f);
    out.seats.Box({x, floor + back * 0.5f, z}, {width, back, 0.12f});
    out.seats.Box({x, floor + back + 0.07f, z - 0.02f}, {width * 0.55f, 0.14f, 0.1f});
  };
  for (float sx : {-1.0f, 1.0f}) seat(sx * w * 0.48f, frontS, w * 0.78f);
  const bool twoRows = !b.bed && s1 - s0 > 0.36f && b.archetype != A::Supercar && b.archetype != A::Roadster;
  if (twoRows && !b.openTop) {
    float rearS = std::min(s1 - 0.08f, frontS + 0.85f / b.length);
    if (p.RoofLine(rearS) - floor > 0.75f)
      for (float sx : {-1.0f, 1.0f}) seat(sx * w * 0.48f, rearS, w * 0.8f);
  }
  const float wheelS = dashS + 0.22f / b.length, wheelZ = p.Z(wheelS);
  const float wheelY = std::min(p.belt() + 0.02f, (b.openTop ? b.height : p.RoofLine(wheelS)) - 0.25f);
  out.trim.CylinderZ(wheelZ - 0.02f, wheelZ + 0.02f, 0.17f, {-w * 0.48f, wheelY}, 16);
  if (b.openTop) {
    // The cockpit's dark tub, and the folded hood on the deck behind the seats.
    float c0 = b.cabinStart + (b.roofStart - b.cabinStart) * 0.7f, c1 = b.cabinEnd;
    out.trim.Box({0.0f, p.belt() - 0.01f, (p.Z(c0) + p.Z(c1)) * 0.5f}, {w * 2.0f + 0.06f, 0.04f, p.Z(c0) - p.Z(c1)});
    float hs = std::min(0.96f, c1 + 0.05f), hz = p.Z(hs), hy = p.Top(hs);
    out.seats.Box({0.0f, hy + 0.05f, hz}, {p.HalfWidth(hs) * 1.6f, 0.1f, 0.3f});
  }
}

}  // namespace

float CarModelBuilder::WheelSize(const CarBodyShape& shape) { return shape.wheelRadius * 2.0f; }

float CarModelBuilder::TrackHalfWidth(const CarBodyShape& b) {
  return b.width * 0.5f - kTyreWidth * b.tyreWidth * WheelSize(b) * 0.5f - 0.015f + b.fenderFlare * 0.6f;
}

CarModelBuilder::Collider CarModelBuilder::ColliderBox(const CarBodyShape& input) {
  CarBodyShape b = input;
  b.Clamp();
  BodyProfile p(b);
  // From the sill to the belt, with the cabin's lower half: what another car can hit.
  float top = p.belt() + (b.height - p.belt()) * 0.4f;
  float bottom = std::max(p.sill(), b.wheelRadius * 0.7f);
  return {{b.width * 0.94f, top - bottom, b.length * 0.94f}, {0.0f, (top + bottom) * 0.5f, 0.0f}};
}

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
  car.sidewall = b.sidewall;

  Parts parts;
  MeshBuilder stripes;
  BuildShell(p, b, parts);
  BuildBed(p, b, parts);
  BuildCabin(p, b, parts);
  BuildDetails(p, b, parts);
  BuildStripes(p, b, stripes);
  BuildInterior(p, b, parts);
  // Stripes contrast with the paint: white on dark cars, black on light ones.
  float lum = 0.3f * paint.r + 0.59f * paint.g + 0.11f * paint.b;
  Color stripe = lum < 0.45f ? Color{0.92f, 0.92f, 0.9f, 1} : Color{0.04f, 0.04f, 0.045f, 1};

  // Black trim, the seats, the plates and the indicators differ only in colour: one material.
  MeshBuilder trim;
  trim.SetColor({0.03f, 0.03f, 0.035f, 1});
  trim.Append(parts.trim);
  trim.SetColor({0.11f, 0.1f, 0.1f, 1});
  trim.Append(parts.seats);
  trim.SetColor({0.92f, 0.92f, 0.88f, 1});
  trim.Append(parts.plates);
  trim.SetColor({0.95f, 0.5f, 0.05f, 1});
  trim.Append(parts.indicators);
  std::shared_ptr<Material> stripeMaterial;
  if (!stripes.empty()) {
    stripeMaterial = Mat("CarStripes", stripe, 0.8f, 0.1f);
    stripeMaterial->clearCoat = 1.0f;
  }
  // Every solid part is one mesh and one draw: each part's vertices carry its material's slot,
  // the paint first. The materials keep their names, so the paint and the tail lamps are found
  // and changed as before; the glass is see-through and drawn on its own.
  std::vector<std::shared_ptr<Material>> materials;
  MeshBuilder solid;
  auto pack = [&](MeshBuilder& part, std::shared_ptr<Material> m) {
    if (part.empty()) return;
    solid.SetSlot(static_cast<uint8_t>(materials.size()));
    solid.Append(part);
    materials.push_back(std::move(m));
  };
  pack(parts.body, car.paint);
  pack(trim, Mat("CarTrim", {1, 1, 1, 1}, 0.35f));
  pack(parts.chrome, Mat("CarChrome", {0.85f, 0.86f, 0.88f, 1}, 0.92f, 1.0f));
  pack(parts.lamps, Mat("HeadLight", {1.0f, 0.97f, 0.88f, 1}, 0.9f, 0.0f, true));
  pack(parts.tails, Mat("TailLight", {0.85f, 0.04f, 0.05f, 1}, 0.9f, 0.0f, true));
  if (stripeMaterial) pack(stripes, stripeMaterial);
  Part(engine, root, "Body", solid, car.paint, &car.body);
  car.body->GetComponent<MeshRenderer>()->sharedMaterials = std::move(materials);
  car.body->tag = "ColorBody";
  Part(engine, root, "Glass", parts.glass, Mat("CarGlass", {0.03f, 0.04f, 0.05f, 0.9f}, 0.97f, 0.0f));

  GameObject* mounts = engine.CreateObject("Wheel Models", root);
  const float track = TrackHalfWidth(b);
  const char* names[4] = {"FL", "FR", "RL", "RR"};
  for (int i = 0; i < 4; ++i) {
    float x = (i % 2 == 0) ? -track : track;
    float z = (i < 2) ? b.wheelBase * 0.5f : -b.wheelBase * 0.5f;
    GameObject* m = engine.CreateObject(names[i], mounts->transform());
    m->transform()->localPosition = {x, b.wheelRadius, z};
    // The mount's width scale gives the fitted wheel, whatever its set, the family's tyre width.
    m->transform()->localScale = {b.tyreWidth, 1.0f, 1.0f};
    car.wheelMounts[i] = m->transform();
  }
  return car;
}

void CarModelBuilder::FitWheels(Engine& engine, const CarModel& car, const WheelStyle& style) {
  std::shared_ptr<Mesh> fitted;
  for (int i = 0; i < 4; ++i) {
    Transform* mount = car.wheelMounts[i];
    if (!mount) continue;
    GameObject* w = WheelModelBuilder::Build(engine, "Wheel", style, mount);
    fitted = WheelModelBuilder::FitProfile(*w, car.sidewall, fitted);
    if (i % 2 == 1) w->transform()->localRotation = glm::angleAxis(kPi, Vec3(0, 1, 0));
    w->transform()->localScale = Vec3(car.wheelSize);
  }
}

}  // namespace pl
