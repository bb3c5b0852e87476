#include "content/models/CarModelBuilder.h"

#include <algorithm>
#include <array>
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
void SkinAt(MeshBuilder& out, const Surface& at, const std::vector<float>& ss, float u0, float u1, int nu, float thick,
            float centreY) {
  if (ss.size() < 2 || u1 <= u0) return;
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
  for (float s : ss) {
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
template <typename Surface>
void Skin(MeshBuilder& out, const Surface& at, float s0, float s1, float u0, float u1, int ns, int nu, float thick,
          float centreY) {
  if (s1 <= s0) return;
  std::vector<float> ss;
  for (int i = 0; i <= ns; ++i) ss.push_back(s0 + (s1 - s0) * static_cast<float>(i) / ns);
  SkinAt(out, at, ss, u0, u1, nu, thick, centreY);
}

void Part(Engine& e, Transform* parent, const std::string& name, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> m,
          GameObject** out = nullptr) {
  if (!mesh) return;
  GameObject* go = e.CreateObject(name, parent);
  auto* r = go->AddComponent<MeshRenderer>();
  r->mesh = std::move(mesh);
  r->sharedMaterials = {std::move(m)};
  if (out) *out = go;
}

// Makes a new material on each call, so two cars share none of these unless the caller passes one
// in, as Build allows for the paint.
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

// One ring of the shell at s, drawn in by `inset` all round (the ends' rounded edges) and scaled
// towards the section's middle by (kx, ky) (the faces of the nose and tail), on the plan sweep.
std::vector<Vec3> ShellRing(const BodyProfile& p, const CarBodyShape& b, float s, float inset, float kx, float ky) {
  std::vector<Vec2> right = BodySection(p, b, s);
  const float yt = p.Top(s), yb = p.Bottom(s), w = p.HalfWidth(s);
  const float yc = (yt + yb) * 0.5f, hh = (yt - yb) * 0.5f;
  const float fx = kx * std::max(0.3f, (w - inset) / w), fy = ky * std::max(0.3f, (hh - inset) / hh);
  std::vector<Vec3> ring;
  auto add = [&](Vec2 q, float sign) {
    float x = sign * q.x * fx;
    ring.push_back({x, yc + (q.y - yc) * fy, p.PlanZ(s, x)});
  };
  for (const Vec2& q : right) add(q, 1.0f);
  for (size_t i = right.size() - 2; i >= 1; --i) add(right[i], -1.0f);
  return ring;
}

// The nose or the tail as seen from straight ahead or behind: the depth of the body's outer
// surface on a grid over (x, y), so that lamps, grilles, bumpers and plates can be laid on the
// curved ends and follow them.
class EndSurface {
 public:
  // `facing` is +1 for the nose (the surface seen from +z), -1 for the tail.
  EndSurface(float halfWidth, float top, float facing) : facing_(facing) {
    x0_ = -halfWidth - 0.1f;
    nx_ = static_cast<int>((2.0f * halfWidth + 0.2f) / kCell) + 2;
    ny_ = static_cast<int>((top + 0.1f) / kCell) + 2;
    depth_.assign(static_cast<size_t>(nx_ * ny_), kNone);
  }

  void Add(Vec3 a, Vec3 b, Vec3 c) {
    float minX = std::min({a.x, b.x, c.x}), maxX = std::max({a.x, b.x, c.x});
    float minY = std::min({a.y, b.y, c.y}), maxY = std::max({a.y, b.y, c.y});
    int i0 = std::max(0, static_cast<int>(std::ceil((minX - x0_) / kCell))), i1 = std::min(nx_ - 1, static_cast<int>((maxX - x0_) / kCell));
    int j0 = std::max(0, static_cast<int>(std::ceil(minY / kCell))), j1 = std::min(ny_ - 1, static_cast<int>(maxY / kCell));
    float det = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
    if (std::abs(det) < 1e-10f) return;
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i) {
        float x = x0_ + i * kCell, y = j * kCell;
        float l0 = ((b.y - c.y) * (x - c.x) + (c.x - b.x) * (y - c.y)) / det;
        float l1 = ((c.y - a.y) * (x - c.x) + (a.x - c.x) * (y - c.y)) / det;
        float l2 = 1.0f - l0 - l1;
        if (l0 < -1e-4f || l1 < -1e-4f || l2 < -1e-4f) continue;
        float z = facing_ * (l0 * a.z + l1 * b.z + l2 * c.z);
        float& d = depth_[static_cast<size_t>(j * nx_ + i)];
        if (z > d) d = z;
      }
  }
  // A closed end ring, fanned from its centre as the loft caps it.
  void AddCap(const std::vector<Vec3>& ring) {
    Vec3 c(0.0f);
    for (const Vec3& q : ring) c += q;
    c /= static_cast<float>(ring.size());
    for (size_t j = 0; j < ring.size(); ++j) Add(c, ring[j], ring[(j + 1) % ring.size()]);
  }
  void AddRings(const std::vector<std::vector<Vec3>>& rings, size_t from, size_t to) {
    for (size_t r = from; r + 1 < std::min(to, rings.size()); ++r)
      for (size_t j = 0, n = rings[r].size(); j < n; ++j) {
        const Vec3 &a = rings[r][j], &b = rings[r][(j + 1) % n], &c = rings[r + 1][(j + 1) % n], &d = rings[r + 1][j];
        Add(a, b, c);
        Add(a, c, d);
      }
  }

  // The surface point at (x, y), `lift` out along its normal.
  Vec3 At(float x, float y, float lift = 0.0f) const {
    const float h = kCell;
    float dx = (Depth(x + h, y) - Depth(x - h, y)) / (2.0f * h), dy = (Depth(x, y + h) - Depth(x, y - h)) / (2.0f * h);
    Vec3 n = glm::normalize(Vec3(-dx, -dy, 1.0f));
    n.z *= facing_;
    return Vec3(x, y, facing_ * Depth(x, y)) + n * lift;
  }

 private:
  static constexpr float kCell = 0.02f, kNone = -1e9f;
  // The depth at a grid node. Past the body's outline it is the nearest nodes' within a few
  // cells, so that a panel's edge overhanging the outline stays on the surface.
  float Node(int i, int j) const {
    i = std::clamp(i, 0, nx_ - 1), j = std::clamp(j, 0, ny_ - 1);
    float d = depth_[static_cast<size_t>(j * nx_ + i)];
    for (int r = 1; r <= 6 && d <= kNone * 0.5f; ++r) {
      float sum = 0.0f;
      int n = 0;
      for (int dj = -r; dj <= r; ++dj)
        for (int di = -r; di <= r; di += (std::abs(dj) == r ? 1 : 2 * r)) {
          int a = i + di, c = j + dj;
          if (a < 0 || c < 0 || a >= nx_ || c >= ny_) continue;
          float v = depth_[static_cast<size_t>(c * nx_ + a)];
          if (v > kNone * 0.5f) sum += v, ++n;
        }
      if (n > 0) d = sum / n;
    }
    return d;
  }
  float Depth(float x, float y) const {
    if (!std::isfinite(x) || !std::isfinite(y)) return 0.0f;
    float fx = std::clamp((x - x0_) / kCell, -1.0f, static_cast<float>(nx_)), fy = std::clamp(y / kCell, -1.0f, static_cast<float>(ny_));
    int i = static_cast<int>(std::floor(fx)), j = static_cast<int>(std::floor(fy));
    float tx = fx - i, ty = fy - j;
    float d[4] = {Node(i, j), Node(i + 1, j), Node(i, j + 1), Node(i + 1, j + 1)};
    float w[4] = {(1 - tx) * (1 - ty), tx * (1 - ty), (1 - tx) * ty, tx * ty};
    float sum = 0.0f, weight = 0.0f, best = kNone;
    for (int k = 0; k < 4; ++k) {
      best = std::max(best, d[k]);
      if (d[k] > kNone * 0.5f) sum += d[k] * w[k], weight += w[k];
    }
    return weight > 1e-4f ? sum / weight : best;
  }
  float facing_, x0_ = 0.0f;
  int nx_ = 0, ny_ = 0;
  std::vector<float> depth_;
};

// A panel laid on an end surface: `outline(s, u)` gives its (x, y) over [0, 1] x [0, 1]. Its face
// stands `lift + thick` out of the surface; with `walls` its edges drop to just under the surface
// (hard edges), without them it is a skin only (a lens laid on its housing). Its underside is
// never seen and is left out.
template <typename Outline>
void Decal(MeshBuilder& out, const EndSurface& e, const Outline& outline, int ns, int nu, float lift, float thick,
           bool walls = true) {
  std::vector<Vec2> q;
  for (int i = 0; i <= ns; ++i)
    for (int j = 0; j <= nu; ++j) q.push_back(outline(static_cast<float>(i) / ns, static_cast<float>(j) / nu));
  auto idx = [&](int i, int j) { return static_cast<size_t>(i * (nu + 1) + j); };
  std::vector<Vec3> top, bottom;
  for (const Vec2& pt : q) {
    top.push_back(e.At(pt.x, pt.y, lift + thick));
    bottom.push_back(e.At(pt.x, pt.y, lift - 0.004f));
  }
  // Which way the outline runs as seen from outside.
  Vec3 n = e.At(q[idx(ns / 2, nu / 2)].x, q[idx(ns / 2, nu / 2)].y, 1.0f) - e.At(q[idx(ns / 2, nu / 2)].x, q[idx(ns / 2, nu / 2)].y, 0.0f);
  float turn = 0.0f;
  for (int i = 0; i < ns; ++i)
    for (int j = 0; j < nu; ++j)
      turn += glm::dot(glm::cross(top[idx(i + 1, j)] - top[idx(i, j)], top[idx(i, j + 1)] - top[idx(i, j)]), n);
  const bool flip = turn < 0.0f;
  std::vector<uint32_t> v;
  for (const Vec3& pt : top) v.push_back(out.Vertex(pt));
  for (int i = 0; i < ns; ++i)
    for (int j = 0; j < nu; ++j) {
      uint32_t a = v[idx(i, j)], b = v[idx(i + 1, j)], c = v[idx(i + 1, j + 1)], d = v[idx(i, j + 1)];
      if (flip) out.Quad(a, d, c, b);
      else out.Quad(a, b, c, d);
    }
  if (!walls) return;
  // The edges, once round the outline.
  std::vector<size_t> loop;
  for (int i = 0; i < ns; ++i) loop.push_back(idx(i, 0));
  for (int j = 0; j < nu; ++j) loop.push_back(idx(ns, j));
  for (int i = ns; i > 0; --i) loop.push_back(idx(i, nu));
  for (int j = nu; j > 0; --j) loop.push_back(idx(0, j));
  for (size_t k = 0; k < loop.size(); ++k) {
    size_t a = loop[k], b = loop[(k + 1) % loop.size()];
    if (glm::length(top[a] - top[b]) < 1e-4f) continue;
    uint32_t at = out.Vertex(top[a]), ab = out.Vertex(bottom[a]), bb = out.Vertex(bottom[b]), bt = out.Vertex(top[b]);
    if (flip) out.Quad(at, bt, bb, ab);
    else out.Quad(at, ab, bb, bt);
  }
}

// Outlines for decals. A bilinear patch through four corners (s along a->b, u along a->c).
auto Patch(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
  return [=](float s, float u) { return (a * (1 - s) + b * s) * (1 - u) + (c * (1 - s) + d * s) * u; };
}
// A rounded shape of half sizes (rx, ry): an ellipse at `square` 1, nearer a box as it falls
// towards 0.
auto Oval(Vec2 c, float rx, float ry, float square = 1.0f) {
  return [=](float s, float u) {
    float t = kPi * s, y = std::pow(std::max(0.0f, std::sin(t)), square);
    float x = -std::cos(t);
    x = (x < 0 ? -1.0f : 1.0f) * std::pow(std::abs(x), square);
    return Vec2(c.x + rx * x, c.y + ry * (2.0f * u - 1.0f) * y);
  };
}
// A blade from a to b, `ha` high at a and `hb` at b, its ends rounded: the swept lamps.
auto Blade(Vec2 a, Vec2 b, float ha, float hb, float lean = 0.0f) {
  return [=](float s, float u) {
    Vec2 c = a + (b - a) * s;
    float h = (ha + (hb - ha) * s) * std::pow(std::max(0.0f, 1.0f - std::pow(2.0f * s - 1.0f, 6.0f)), 0.5f);
    float v = 2.0f * u - 1.0f;
    return Vec2(c.x + lean * v * h, c.y + v * h);
  };
}
// A frame round a rounded box: s runs round it, u from the inner edge (centre ci, half sizes
// ai, bi) to the outer one (centre co, half sizes ao, bo).
auto Frame(Vec2 ci, float ai, float bi, Vec2 co, float ao, float bo, float square = 0.35f) {
  return [=](float s, float u) {
    float t = 2.0f * kPi * s, cx = std::cos(t), cy = std::sin(t);
    float dx = (cx < 0 ? -1.0f : 1.0f) * std::pow(std::abs(cx), square), dy = (cy < 0 ? -1.0f : 1.0f) * std::pow(std::abs(cy), square);
    return Vec2(ci.x + ai * dx, ci.y + bi * dy) * (1.0f - u) + Vec2(co.x + ao * dx, co.y + bo * dy) * u;
  };
}
auto Frame(Vec2 c, float ai, float bi, float ao, float bo, float square = 0.35f) { return Frame(c, ai, bi, c, ao, bo, square); }

struct Ends {
  std::unique_ptr<EndSurface> front, rear;
};

// Where the shell's sections stand between the ends' rounded edges, a little denser near them.
std::vector<float> ShellStations(const BodyProfile& p, const CarBodyShape& b) {
  const int stations = 28;
  const float s0 = p.frontRound() / b.length, s1 = p.bodyEnd() - p.rearRound() / b.length;
  std::vector<float> out;
  for (int i = 0; i <= stations; ++i) {
    float t = static_cast<float>(i) / stations;
    float s = 0.5f - 0.5f * std::cos(t * kPi);
    out.push_back(s0 + (0.4f * s + 0.6f * t) * (s1 - s0));
  }
  return out;
}

void BuildShell(const BodyProfile& p, const CarBodyShape& b, Parts& out, Ends& ends) {
  const float end = p.bodyEnd(), L = b.length;
  const float rf = p.frontRound(), rr = p.rearRound();
  std::vector<std::vector<Vec3>> rings;
  // The nose's face from its middle out, then round its edge.
  for (Vec2 k : {Vec2(0.3f, 0.15f), Vec2(0.68f, 0.6f)}) rings.push_back(ShellRing(p, b, 0.0f, rf, k.x, k.y));
  for (float a : {0.0f, 0.6f, 1.1f}) rings.push_back(ShellRing(p, b, rf * (1.0f - std::cos(a)) / L, rf * (1.0f - std::sin(a)), 1, 1));
  const size_t noseRings = rings.size() + 8;
  for (float s : ShellStations(p, b)) rings.push_back(ShellRing(p, b, s, 0.0f, 1, 1));
  const size_t tailFrom = rings.size() - 9;
  for (float a : {1.1f, 0.6f, 0.0f}) rings.push_back(ShellRing(p, b, end - rr * (1.0f - std::cos(a)) / L, rr * (1.0f - std::sin(a)), 1, 1));
  for (Vec2 k : {Vec2(0.68f, 0.6f), Vec2(0.3f, 0.15f)}) rings.push_back(ShellRing(p, b, end, rr, k.x, k.y));
  out.body.Loft(rings, true, true);

  // The ends' details all sit below the bonnet's and the boot's tops.
  const float w = b.width * 0.5f + b.fenderFlare, top = std::min(b.height, p.belt() + 0.25f);
  ends.front = std::make_unique<EndSurface>(w, top, 1.0f);
  ends.front->AddCap(rings.front());
  ends.front->AddRings(rings, 0, noseRings);
  ends.rear = std::make_unique<EndSurface>(w, top, -1.0f);
  if (!b.bed) {
    ends.rear->AddCap(rings.back());
    ends.rear->AddRings(rings, tailFrom, rings.size());
  }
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
  // A mid-engined car's glass stops at a small back window; the engine cover behind it is painted.
  const bool engineCover = b.archetype == A::Supercar && !b.openTop && c1 - r1 > 0.12f;
  const float coverStart = r1 + 0.05f;
  const float glassEnd = b.openTop ? c0 + (r0 - c0) * 0.7f : engineCover ? coverStart + 0.01f : c1;
  std::vector<std::vector<Vec3>> glassRings;
  const int gs = 12;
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
    Skin(out.body, glass, c0, b.openTop ? glassEnd : r0 + 0.01f, 0.25f, 0.37f, 5, 2, 0.012f, cy);
    if (b.openTop) continue;
    float sideEnd = SideGlassEnd(b);
    // The rear pillar covers the side back from where the side glass ends.
    // A station every 25 cm or so: a van's long panel needs more than a saloon's short pillar.
    const float pillarEnd = engineCover ? coverStart + 0.01f : c1;
    const int pillarStations = std::clamp(static_cast<int>((pillarEnd - sideEnd) * b.length / 0.25f + 0.5f), 2, 8);
    Skin(out.body, glass, sideEnd, pillarEnd, 0.26f, 1.0f, pillarStations, 4, 0.012f, cy);
    if (engineCover) {
      Skin(out.body, glass, coverStart, c1, 0.0f, 1.0f, 5, 3, 0.012f, cy);
      // Louvres across the cover, in black.
      const int louvres = 4 + static_cast<int>(b.grade * 2.5f);
      for (int k = 0; k < louvres; ++k) {
        float s = coverStart + (c1 - coverStart) * (0.18f + 0.6f * k / std::max(1, louvres - 1));
        Skin(out.trim, glass, s - 0.006f, s + 0.006f, 0.03f, 0.62f, 1, 2, 0.02f, cy);
      }
    }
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
  for (int i = 0; i <= 7; ++i) {
    float s = s0 + (s1 - s0) * static_cast<float>(i) / 7.0f;
    float y = p.RoofLine(s);
    float wt = p.RoofHalfWidth(s) + 0.014f;
    float z = p.Z(s);
    roof.push_back({{0.0f, y + 0.028f, z}, {wt * 0.6f, y + 0.024f, z}, {wt - 0.02f, y + 0.016f, z}, {wt, y - 0.004f, z},
                    {wt - 0.01f, y - 0.02f, z}, {-wt + 0.01f, y - 0.02f, z}, {-wt, y - 0.004f, z},
                    {-wt + 0.02f, y + 0.016f, z}, {-wt * 0.6f, y + 0.024f, z}});
  }
  out.body.Loft(roof, true, true);
}

// How the family draws its lamps.
enum class LampStyle { Everyday, Swept, Round, Square, Rally };
LampStyle LampsOf(const CarBodyShape& b) {
  switch (b.archetype) {
    case A::Coupe:
    case A::Roadster:
    case A::Supercar: return LampStyle::Swept;
    case A::Muscle:
    case A::Convertible: return LampStyle::Round;
    case A::Van:
    case A::Suv:
    case A::Pickup: return LampStyle::Square;
    case A::Rally: return LampStyle::Rally;
    default: return LampStyle::Everyday;
  }
}

// The nose: headlamp units laid in the face's curve, the grille in its raised surround, the
// bumper standing out of the face round its lower intake, the plate and the indicators.
void BuildNose(const BodyProfile& p, const CarBodyShape& b, Parts& out, EndSurface& e) {
  MeshBuilder &body = out.body, &trim = out.trim, &chrome = out.chrome, &lamps = out.lamps;
  const float g = b.grade, rf = p.frontRound();
  const float yb = p.Bottom(0.0f) + rf * 0.9f, yt = p.Top(0.0f), w = p.HalfWidth(0.0f);
  const float h = yt - yb;
  const LampStyle style = LampsOf(b);
  const bool sporty = Sporty(b), tall = style == LampStyle::Square;
  const bool chromed = !sporty && g >= 0.5f;
  MeshBuilder& bright = chromed ? chrome : trim;

  // The bumper: from the face's foot up to bumperTop, standing out round the intake.
  // The lamps' line, and the bumper under it.
  const float lampY = yt - std::min(0.11f, h * 0.28f);
  const float bumperTop = std::max(yb + 0.09f, std::min(yb + std::clamp(h * (tall ? 0.36f : 0.42f), 0.12f, 0.28f), lampY - 0.09f));
  const float bumperMid = (yb + bumperTop) * 0.5f, bumperHalf = (bumperTop - yb) * 0.5f;
  // Wide enough to show either side of a plate set on it.
  const float intakeW = std::max(0.4f, w * (b.archetype == A::Supercar ? 0.72f : sporty ? 0.6f : 0.46f + 0.06f * g));
  // A tall bumper carries the plate over a slim slot; lower ones have it on their intake.
  const bool plateOnBumper = !sporty && bumperTop - yb >= 0.24f;
  const float intakeH = plateOnBumper ? std::clamp((bumperTop - yb - 0.19f) * 0.5f, 0.02f, 0.045f) : bumperHalf * (sporty ? 0.6f : 0.5f);
  const float intakeY = plateOnBumper ? yb + 0.02f + intakeH : bumperMid - bumperHalf * 0.08f;
  Decal(body, e, Frame({0.0f, intakeY}, intakeW, intakeH, {0.0f, bumperMid}, w - 0.015f, bumperHalf, 0.3f), 14, 1, 0.0f, 0.03f);
  Decal(trim, e, Oval({0.0f, intakeY}, intakeW + 0.01f, intakeH + 0.01f, 0.3f), 6, 1, 0.0f, 0.006f);
  // Slats across the intake, and the black valance under the bumper, round the nose's foot.
  for (float k : {-0.4f, 0.4f})
    Decal(trim, e, Patch({-intakeW * 0.96f, intakeY + k * intakeH - 0.006f}, {intakeW * 0.96f, intakeY + k * intakeH - 0.006f},
                         {-intakeW * 0.96f, intakeY + k * intakeH + 0.006f}, {intakeW * 0.96f, intakeY + k * intakeH + 0.006f}),
          4, 1, 0.006f, 0.01f);
  {
    const float y0 = p.Bottom(0.0f) + rf * 0.35f;
    Decal(trim, e, Patch({-w * 0.78f, y0}, {w * 0.78f, y0}, {-w * 0.84f, yb + 0.004f}, {w * 0.84f, yb + 0.004f}), 4, 1, 0.0f, 0.006f);
  }

  // The plate in its black recess.
  const float plateY = plateOnBumper ? bumperTop - 0.08f : intakeY;
  const float plateLift = 0.03f;  // level with the bumper, on a bracket over an intake
  Decal(trim, e, Patch({-0.27f, plateY - 0.066f}, {0.27f, plateY - 0.066f}, {-0.27f, plateY + 0.066f}, {0.27f, plateY + 0.066f}), 3, 1, plateLift - 0.004f, 0.006f);
  Decal(out.plates, e, Patch({-0.25f, plateY - 0.055f}, {0.25f, plateY - 0.055f}, {-0.25f, plateY + 0.055f}, {0.25f, plateY + 0.055f}), 3, 1, plateLift + 0.003f, 0.002f, false);

  // Fog lamps on the bumper beyond the intake's ends, on the dearer everyday cars.
  if (!sporty && !OffRoad(b) && g >= 0.5f && intakeW + 0.08f < w - 0.1f)
    for (float sx : {-1.0f, 1.0f}) {
      Vec2 c{sx * (intakeW + 0.08f), std::min(bumperMid, bumperTop - 0.06f)};
      Decal(chrome, e, Oval(c, 0.05f, 0.045f), 8, 1, 0.03f, 0.006f);
      Decal(lamps, e, Oval(c, 0.038f, 0.034f), 8, 1, 0.03f, 0.009f, false);
    }

  // The grille over the bumper, in a raised surround; its size and its chrome follow the grade.
  float grilleW = w * (tall ? 0.46f : b.archetype == A::Muscle ? 0.58f : sporty ? 0.3f : 0.3f + 0.06f * g);
  float gy0 = bumperTop + 0.02f, gy1 = std::min(yt - rf - 0.01f, lampY + (tall ? 0.06f : 0.025f));
  if (b.archetype == A::Supercar || b.grille == 3 || gy1 - gy0 < 0.05f) {
    // No grille: a slim black slot between the lamps.
    float y = std::min(gy0 + 0.03f, yt - rf - 0.02f);
    Decal(trim, e, Oval({0.0f, y}, w * 0.28f, 0.018f, 0.3f), 8, 1, 0.0f, 0.006f);
  } else {
    const float gc = (gy0 + gy1) * 0.5f, gh = (gy1 - gy0) * 0.5f;
    auto opening = [&](float cx, float hw) {
      Decal(trim, e, Oval({cx, gc}, hw, gh, 0.25f), 8, 1, 0.0f, 0.005f);
      Decal(chromed || (sporty && g >= 0.7f) ? chrome : body, e, Frame({cx, gc}, hw, gh, hw + 0.022f, gh + 0.02f, 0.25f), 16, 1, 0.0f, 0.02f);
      if (b.grille == 1) {
        // A mesh: two sets of diagonal bars.
        int n = std::min(10, std::max(4, static_cast<int>(hw / 0.05f)) + static_cast<int>(g * 3.0f));
        for (int k = 0; k < n; ++k)
          for (float d : {-1.0f, 1.0f}) {
            float x = cx - hw + 2.0f * hw * (k + 0.5f) / n;
            float dx = std::min(gh * 0.7f, hw / n) * d;
            Decal(trim, e, Patch({x - dx - 0.006f, gc - gh * 0.9f}, {x + dx - 0.006f, gc + gh * 0.9f}, {x - dx + 0.006f, gc - gh * 0.9f},
                                 {x + dx + 0.006f, gc + gh * 0.9f}),
                  1, 1, 0.004f, 0.01f);
          }
      } else {
        // Slats across, more and brighter the dearer the car.
        int n = 2 + static_cast<int>(g * 2.5f) + (tall ? 1 : 0);
        for (int k = 1; k <= n; ++k) {
          float y = gc - gh + 2.0f * gh * k / (n + 1);
          Decal(chromed ? chrome : trim, e, Patch({cx - hw * 0.97f, y - 0.007f}, {cx + hw * 0.97f, y - 0.007f}, {cx - hw * 0.97f, y + 0.007f}, {cx + hw * 0.97f, y + 0.007f}),
                3, 1, 0.004f, 0.011f);
        }
      }
    };
    if (b.grille == 2) {
      for (float sx : {-1.0f, 1.0f}) opening(sx * grilleW * 0.52f, grilleW * 0.45f);
    } else {
      opening(0.0f, grilleW);
    }
  }

  // The rally car's pod of four lamps on a black bar across the grille.
  if (b.archetype == A::Rally) {
    const float y = std::min((gy0 + gy1) * 0.5f, yt - 0.12f), x0 = w * 0.84f;
    Decal(trim, e, Oval({0.0f, y}, x0 + 0.1f, 0.1f, 0.25f), 8, 1, 0.0f, 0.035f);
    for (float x : {-0.84f, -0.28f, 0.28f, 0.84f}) {
      Decal(chrome, e, Oval({x * w, y}, 0.085f, 0.085f), 10, 1, 0.035f, 0.01f);
      Decal(lamps, e, Oval({x * w, y}, 0.07f, 0.07f), 10, 1, 0.035f, 0.0105f, false);
    }
  }

  // Headlamps: a housing laid in the face, the lamp glass set in it.
  const float outer = w - 0.015f;
  // Round lamps wear chrome rings from the middle of the range up.
  MeshBuilder& ring = style == LampStyle::Round && g >= 0.4f ? chrome : bright;
  auto unit = [&](auto shape, auto lens, int ns) {
    Decal(ring, e, shape, ns, 1, 0.0f, 0.006f);
    Decal(lamps, e, lens, ns, 1, 0.0f, 0.009f, false);
  };
  for (float sx : {-1.0f, 1.0f}) {
    auto X = [&](float x) { return sx * x; };
    switch (style) {
      case LampStyle::Swept: {
        // Slim lamps swept up and back round the corner.
        float xi = std::max(grilleW + 0.06f, w * 0.4f), xo = outer + 0.01f;
        float yi = lampY - 0.01f, yo = std::min(yt + 0.01f, lampY + 0.05f);
        float ha = 0.022f + (b.lights == 3 ? 0.0f : 0.006f), hb = b.lights == 3 ? 0.055f : 0.04f;
        Decal(trim, e, Blade({X(xi - 0.02f), yi}, {X(xo), yo}, ha + 0.012f, hb + 0.012f, sx * 0.5f), 8, 1, 0.0f, 0.006f);
        if (b.lights == 1) {
          float xm = (xi + xo) * 0.5f, ym = (yi + yo) * 0.5f;
          Decal(lamps, e, Blade({X(xi), yi}, {X(xm - 0.015f), ym}, ha, (ha + hb) * 0.5f, sx * 0.5f), 6, 1, 0.0f, 0.009f, false);
          Decal(lamps, e, Blade({X(xm + 0.015f), ym}, {X(xo - 0.01f), yo}, (ha + hb) * 0.5f, hb, sx * 0.5f), 6, 1, 0.0f, 0.009f, false);
        } else {
          Decal(lamps, e, Blade({X(xi), yi}, {X(xo - 0.01f), yo}, ha, hb, sx * 0.5f), 8, 1, 0.0f, 0.009f, false);
        }
        if ((b.lights == 2 || g >= 0.6f) && yi - ha - 0.05f > bumperTop)  // a running-light blade under the lamp
          Decal(lamps, e, Blade({X(xi + 0.02f), yi - ha - 0.035f}, {X(xo - 0.03f), yo - hb - 0.03f}, 0.006f, 0.008f, sx * 0.5f), 6, 1, 0.0f, 0.01f);
        Decal(out.indicators, e, Blade({X(xo - 0.12f), yo - hb * 0.2f}, {X(xo), yo}, 0.01f, 0.018f, sx * 0.5f), 4, 1, 0.012f, 0.004f);
        break;
      }
      case LampStyle::Round:
      case LampStyle::Rally: {
        const bool twin = style == LampStyle::Round && (b.lights % 2 == 0) && b.archetype == A::Muscle;
        float r = twin ? std::min(0.062f, h * 0.14f) : std::min(0.085f, h * 0.19f);
        float y = std::min(lampY, yt - rf - r * 0.4f);
        if (twin) {
          float x1 = std::max(grilleW * 0.6f, w - rf - 0.02f - r * 3.3f);
          for (float x : {x1 + r * 1.1f, x1 + r * 3.4f}) unit(Oval({X(x), y}, r * 1.18f, r * 1.18f), Oval({X(x), y}, r, r), 8);
        } else {
          float x = w - rf - r * 1.2f;
          unit(Oval({X(x), y}, r * 1.2f, r * 1.2f), Oval({X(x), y}, r, r), 10);
        }
        Decal(out.indicators, e, Oval({X(w - rf - 0.03f), bumperTop - 0.035f}, 0.035f, 0.018f, 0.4f), 6, 1, 0.03f, 0.004f);
        break;
      }
      case LampStyle::Square: {
        float xo = outer - 0.01f, xi = std::max(grilleW + 0.05f, xo - (b.lights >= 2 ? 0.34f : 0.26f));
        float y0 = std::max(gy0, lampY - (b.lights >= 2 ? 0.05f : 0.08f)), y1 = std::min(yt - 0.02f, lampY + 0.06f);
        Vec2 c{X((xi + xo) * 0.5f), (y0 + y1) * 0.5f};
        float rx = (xo - xi) * 0.5f, ry = (y1 - y0) * 0.5f;
        Decal(bright, e, Oval(c, rx + 0.018f, ry + 0.016f, 0.15f), 8, 1, 0.0f, 0.006f);
        if (b.lights >= 2) {
          // Two elements side by side.
          for (float k : {-0.5f, 0.5f}) {
            // Round projector elements in the dearer cars' housings, square ones in the others'.
            float r = std::min(rx * 0.4f, ry * 0.75f);
            if (g >= 0.5f) Decal(lamps, e, Oval({c.x + k * rx, c.y}, r, r), 8, 1, 0.0f, 0.009f, false);
            else Decal(lamps, e, Oval({c.x + k * rx, c.y}, rx * 0.45f, ry * 0.8f, 0.25f), 8, 1, 0.0f, 0.009f, false);
          }
        } else {
          Decal(lamps, e, Oval(c, rx, ry, 0.2f), 8, 1, 0.0f, 0.009f, false);
        }
        Decal(out.indicators, e, Oval({X(xo - 0.04f), y0 - 0.035f}, 0.045f, 0.016f, 0.4f), 6, 1, 0.0f, 0.008f);
        break;
      }
      case LampStyle::Everyday: {
        float xo = outer, xi = std::max(grilleW + 0.05f, w * 0.42f);
        switch (b.lights) {
          case 0: {  // a slim lamp rising to the corner
            Vec2 a{X(xi), lampY - 0.015f}, c{X(xo), lampY + 0.02f};
            unit(Blade(a + Vec2(X(-0.015f), 0), c + Vec2(X(0.01f), 0), 0.05f, 0.06f, sx * 0.3f), Blade(a, c, 0.038f, 0.048f, sx * 0.3f), 10);
            break;
          }
          case 2: {  // twin round lamps in one housing
            Vec2 c{X((xi + xo) * 0.5f), lampY};
            float rx = (xo - xi) * 0.5f, r = std::min(rx * 0.45f, 0.06f);
            Decal(bright, e, Oval(c, rx + 0.015f, r + 0.018f, 0.3f), 8, 1, 0.0f, 0.006f);
            for (float k : {-0.5f, 0.5f}) {
              Decal(lamps, e, Oval({c.x + k * rx, c.y}, r, r), 8, 1, 0.0f, 0.009f, false);
            }
            break;
          }
          default: {  // a rounded unit, deeper on the boxier designs
            Vec2 c{X((xi + xo) * 0.5f), lampY};
            float rx = (xo - xi) * 0.5f, ry = b.lights == 3 ? 0.07f : 0.05f;
            unit(Oval(c, rx + 0.016f, ry + 0.016f, 0.35f), Oval(c, rx, ry, 0.35f), 10);
            break;
          }
        }
        Decal(out.indicators, e, Oval({X(xo - 0.05f), lampY - 0.085f}, 0.045f, 0.014f, 0.4f), 6, 1, 0.0f, 0.008f);
        break;
      }
    }
  }
}

// A point on the body's flank at s and height y (between the shoulder and the sill), on the
// side `sign`.
Vec3 FlankAt(const BodyProfile& p, const CarBodyShape& b, float s, float y, float sign) {
  std::vector<Vec2> q = BodySection(p, b, s);
  Vec2 at = q[7];
  for (size_t k = 5; k < 7; ++k)
    if ((y - q[k + 1].y) * (y - q[k].y) <= 0.0f && std::abs(q[k].y - q[k + 1].y) > 1e-5f) {
      at = q[k] + (q[k + 1] - q[k]) * ((y - q[k].y) / (q[k + 1].y - q[k].y));
      break;
    } else if (y > q[5].y) {
      at = q[5];
    }
  return {sign * at.x, y, p.PlanZ(s, sign * at.x)};
}

// The tail: lamp clusters on the corners, the bumper standing out round a lower panel (a
// diffuser on the dearer sporty cars), the plate in its recess, the exhaust tips.
void BuildTail(const BodyProfile& p, const CarBodyShape& b, Parts& out, EndSurface& e) {
  MeshBuilder &body = out.body, &trim = out.trim, &chrome = out.chrome, &tails = out.tails;
  const float g = b.grade, rr = p.rearRound();
  const bool sporty = Sporty(b), bed = b.bed;
  float yb = p.Bottom(1.0f), yt = bed ? p.belt() + 0.015f : p.Top(p.bodyEnd()) - rr * 0.6f;
  float w = p.HalfWidth(1.0f);
  if (bed) {
    // The tailgate is flat.
    float z = p.Z(1.0f);
    yb = p.sill() + 0.06f;
    e.Add({-w, yb - 0.1f, z}, {w, yb - 0.1f, z}, {w, yt, z});
    e.Add({-w, yb - 0.1f, z}, {w, yt, z}, {-w, yt, z});
  } else {
    yb += rr * 0.5f;
  }
  const float h = yt - yb;
  const LampStyle style = LampsOf(b);
  const bool twoBox = !bed && b.cabinEnd > 0.93f;

  // Bumper and the panel under it.
  const float bumperTop = yb + std::clamp(h * 0.36f, 0.12f, 0.26f);
  const float bumperHalf = (bumperTop - yb) * 0.5f;
  // The panel under the bumper is dark and wide, so the tail reads from behind on the road.
  const float panelW = w * (sporty ? 0.7f : 0.76f), panelH = bumperHalf * 0.5f, panelY = yb + panelH + 0.008f;
  if (bed) {
    // A step bumper under the tailgate.
    (g >= 0.5f ? chrome : trim).Box({0.0f, yb - 0.06f, p.Z(1.0f) - 0.04f}, {w * 1.9f, 0.1f, 0.1f});
  } else {
    Decal(body, e, Oval({0.0f, yb + bumperHalf}, w - 0.015f, bumperHalf + 0.005f, 0.25f), 10, 1, 0.0f, 0.03f);
    Decal(trim, e, Oval({0.0f, panelY}, panelW + 0.01f, panelH + 0.01f, 0.3f), 6, 1, 0.03f, 0.004f);
    if (sporty && g >= 0.4f)
      // The diffuser's fins.
      for (int k = -2; k <= 2; ++k) {
        float x = k * panelW * 0.36f;
        Decal(trim, e, Patch({x - 0.007f, panelY - panelH}, {x + 0.007f, panelY - panelH}, {x - 0.007f, panelY + panelH}, {x + 0.007f, panelY + panelH}), 1, 1,
              0.03f, 0.03f);
      }
  }

  // The plate in a recess between the lamps.
  const float plateY = bed ? yb + h * 0.45f : std::min(bumperTop + 0.09f, yt - 0.1f);
  if (!bed) Decal(body, e, Frame({0.0f, plateY}, 0.265f, 0.065f, 0.3f, 0.095f, 0.3f), 12, 1, 0.0f, 0.02f);
  Decal(trim, e, Patch({-0.27f, plateY - 0.065f}, {0.27f, plateY - 0.065f}, {-0.27f, plateY + 0.065f}, {0.27f, plateY + 0.065f}), 3, 1, 0.0f, 0.004f);
  Decal(out.plates, e, Patch({-0.25f, plateY - 0.055f}, {0.25f, plateY - 0.055f}, {-0.25f, plateY + 0.055f}, {0.25f, plateY + 0.055f}), 3, 1, 0.0f, 0.008f);

  // A black valance under the bumper, round the tail's foot.
  if (!bed) {
    const float y0 = p.Bottom(1.0f) + rr * 0.3f;
    Decal(trim, e, Patch({-w * 0.8f, y0}, {w * 0.8f, y0}, {-w * 0.86f, yb + 0.01f}, {w * 0.86f, yb + 0.01f}), 4, 1, 0.0f, 0.006f);
  }

  // Lamp clusters on the corners: a dark housing, the red glass and a clear reversing lamp. The
  // glass carries on round the corner onto the flank.
  const float outer = w - 0.006f, L = b.length, end = p.bodyEnd();
  auto wrap = [&](float sx, float y0, float y1, float depth) {
    if (bed) return;
    const float cy = p.belt() * 0.8f;
    auto flank = [&](float s, float u) { return FlankAt(p, b, s, y0 + (y1 - y0) * u, sx); };
    Skin(tails, flank, end - (rr + depth) / L, end - rr * 0.6f / L, 0.0f, 1.0f, 2, 1, 0.005f, cy);
  };
  // A band across the tail between the clusters: black on the plainer cars, chrome on the dearer.
  auto garnish = [&](float y, float half, float xTo) {
    if (bed || xTo < 0.15f) return;
    Decal(g >= 0.6f ? chrome : trim, e, Patch({-xTo, y - half}, {xTo, y - half}, {-xTo, y + half}, {xTo, y + half}), 6, 1, 0.0f, 0.006f);
  };
  for (float sx : {-1.0f, 1.0f}) {
    auto X = [&](float x) { return sx * x; };
    if ((twoBox || bed) && (style == LampStyle::Square || b.archetype == A::Wagon)) {
      // Tall units up the tailgate's sides.
      float y0 = std::max(bumperTop + 0.03f, yt - 0.42f), y1 = yt - 0.02f, xi = outer - 0.13f;
      Vec2 c{X((xi + outer) * 0.5f), (y0 + y1) * 0.5f};
      float rx = (outer - xi) * 0.5f, ry = (y1 - y0) * 0.5f;
      Decal(trim, e, Oval(c, rx + 0.014f, ry + 0.014f, 0.15f), 8, 1, 0.0f, 0.005f);
      Decal(tails, e, Oval({c.x, c.y + ry * 0.25f}, rx, ry * 0.72f, 0.2f), 8, 1, 0.0f, 0.008f, false);
      Decal(chrome, e, Oval({c.x, c.y - ry * 0.78f}, rx * 0.9f, ry * 0.16f, 0.2f), 4, 1, 0.0f, 0.01f);
      wrap(sx, c.y - ry * 0.3f, c.y + ry * 0.9f, 0.05f);
      if (sx > 0) garnish(y0 + 0.03f, 0.02f, xi - 0.04f);
    } else if (b.archetype == A::Muscle) {
      // A wide bar each side, split by a bright bar.
      float xi = 0.34f, y = yt - std::min(0.08f, h * 0.3f), hh = std::min(0.05f, h * 0.16f);
      Vec2 c{X((xi + outer) * 0.5f), y};
      float rx = (outer - xi) * 0.5f;
      Decal(chrome, e, Oval(c, rx + 0.014f, hh + 0.014f, 0.2f), 8, 1, 0.0f, 0.006f);
      Decal(tails, e, Oval(c, rx, hh, 0.2f), 8, 1, 0.0f, 0.008f, false);
      for (float k : {-0.33f, 0.33f}) Decal(chrome, e, Patch({c.x + k * rx - 0.006f, y - hh}, {c.x + k * rx + 0.006f, y - hh}, {c.x + k * rx - 0.006f, y + hh}, {c.x + k * rx + 0.006f, y + hh}), 1, 1, 0.0f, 0.016f);
      wrap(sx, y - hh, y + hh, 0.06f);
    } else if (style == LampStyle::Swept || style == LampStyle::Round) {
      // Slim lamps along the tail's top corners, or round pairs.
      float y = yt - std::min(0.06f, h * 0.25f);
      if (b.lights == 1 || b.lights == 3) {
        float r = std::min(0.055f, h * 0.18f);
        for (float x : {outer - r * 1.3f, outer - r * 3.9f}) {
          Decal(trim, e, Oval({X(x), y}, r * 1.2f, r * 1.2f), 8, 1, 0.0f, 0.005f);
          Decal(tails, e, Oval({X(x), y}, r, r), 8, 1, 0.0f, 0.008f, false);
        }
      } else {
        float xi = outer - 0.42f;
        Decal(trim, e, Blade({X(xi - 0.02f), y - 0.01f}, {X(outer + 0.005f), y + 0.01f}, 0.045f, 0.058f), 8, 1, 0.0f, 0.005f);
        Decal(tails, e, Blade({X(xi), y - 0.01f}, {X(outer - 0.005f), y + 0.01f}, 0.031f, 0.044f), 8, 1, 0.0f, 0.008f, false);
      }
      if (b.archetype == A::Supercar && g >= 0.5f)  // a light blade across the tail
        Decal(tails, e, Patch({X(0.0f), y - 0.006f}, {X(outer - 0.45f), y - 0.008f}, {X(0.0f), y + 0.006f}, {X(outer - 0.45f), y + 0.008f}), 3, 1, 0.0f, 0.008f);
    } else {
      // A cluster wrapping the corner: wide at the outside, narrowing inwards.
      float y1 = yt - 0.015f, y0 = std::max(bumperTop + 0.03f, y1 - (b.lights == 2 ? 0.22f : 0.16f));
      float xi = std::max(0.3f, outer - (b.lights == 0 ? 0.42f : 0.32f));
      Decal(trim, e, Patch({X(xi - 0.015f), y0 + (y1 - y0) * 0.35f - 0.012f}, {X(outer + 0.004f), y0 - 0.012f}, {X(xi - 0.015f), y1 + 0.008f}, {X(outer + 0.004f), y1 + 0.008f}), 6, 1, 0.0f, 0.005f);
      Decal(tails, e, Patch({X(xi), y0 + (y1 - y0) * 0.35f}, {X(outer - 0.008f), y0}, {X(xi), y1 - 0.004f}, {X(outer - 0.008f), y1 - 0.004f}), 6, 1, 0.0f, 0.008f, false);
      float xm = xi + (outer - xi) * 0.3f;
      Decal(chrome, e, Patch({X(xi + 0.01f), y0 + (y1 - y0) * 0.4f}, {X(xm), y0 + (y1 - y0) * 0.32f}, {X(xi + 0.01f), y0 + (y1 - y0) * 0.62f}, {X(xm), y0 + (y1 - y0) * 0.6f}), 2, 1, 0.012f, 0.004f);
      wrap(sx, y0 + 0.01f, y1 - 0.005f, 0.1f);
      if (sx > 0) garnish(y1 - (y1 - y0) * 0.3f, std::min(0.035f, (y1 - y0) * 0.25f), xi - 0.03f);
    }
  }

  // Exhaust tips under the bumper: more of them, and bigger, the dearer the car.
  {
    const int pairs = sporty ? (g >= 0.7f ? 2 : 1) : g >= 0.7f ? 1 : 0;
    const float r = 0.03f + 0.018f * g, y = yb + r + 0.005f;
    std::vector<float> xs;
    if (pairs == 0) xs = {-w * 0.55f};
    else
      for (int k = 0; k < pairs; ++k)
        for (float sx : {-1.0f, 1.0f}) xs.push_back(sx * (std::min(panelW + r, w - 0.2f) - k * r * 2.4f));
    for (float x : xs) {
      float z = e.At(x, y).z;
      chrome.CylinderZ(z - 0.08f, z + 0.03f, r, {x, y}, 8);
      trim.CylinderZ(z - 0.081f, z - 0.02f, r * 0.72f, {x, y}, 6);
    }
  }
}

void BuildDetails(const BodyProfile& p, const CarBodyShape& b, Parts& out) {
  MeshBuilder &body = out.body, &trim = out.trim, &chrome = out.chrome;
  const float L = b.length;
  const float front = L * 0.5f + 0.02f;
  const float sill = p.sill();
  const float noseTop = p.Top(0.0f);
  const float noseW = p.HalfWidth(0.0f), tailW = p.HalfWidth(1.0f);
  const float g = b.grade;
  const bool sporty = Sporty(b), offRoad = OffRoad(b);
  // The nose's width, for the kit in front of it (the splitter, the bull bars).
  const float gw = noseW * 2.0f;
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
        for (int k = 0; k <= 5; ++k) {
          float a = kPi * (0.08f + 0.84f * static_cast<float>(k) / 5.0f);
          float z = axle + std::cos(a) * (p.archRadius() + 0.02f);
          arc.push_back({sx * (p.HalfWidth(p.S(z)) + 0.01f), b.wheelRadius + std::sin(a) * (p.archRadius() + 0.02f), z});
        }
        trim.Tube(arc, 0.035f, 5);
      }
    }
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
  }

  // Roof rails on the dearer estates and SUVs, a bull bar and step on the dearer off-roaders.
  if ((b.archetype == A::Wagon || b.archetype == A::Suv || b.archetype == A::Van) && g >= 0.3f && !b.openTop) {
    for (float sx : {-1.0f, 1.0f}) {
      std::vector<Vec3> rail;
      for (int k = 0; k <= 6; ++k) {
        float s = b.roofStart + 0.02f + (b.roofEnd - b.roofStart - 0.04f) * k / 6.0f;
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
  const std::vector<float> stations = ShellStations(p, b);
  for (float sx : {-1.0f, 1.0f}) {
    float x0 = sx > 0 ? gap : -gap - half * 2.0f, x1 = x0 + half * 2.0f;
    // On the shell's flat facets between its stations, sampled at the stations, so that the
    // stripe lies on the panel as drawn.
    auto topAt = [&](float s, float x) {
      std::vector<Vec2> q = BodySection(p, b, s);
      return q[0].y + (q[1].y - q[0].y) * std::min(1.0f, std::abs(x) / std::max(0.01f, q[1].x));
    };
    auto onBody = [&](float s, float u) {
      float x = x0 + (x1 - x0) * u;
      auto hi = std::upper_bound(stations.begin(), stations.end(), s);
      float y = topAt(s, x);
      if (hi != stations.begin() && hi != stations.end()) {
        float sa = *(hi - 1), sb = *hi, t = (s - sa) / (sb - sa);
        y = topAt(sa, x) * (1.0f - t) + topAt(sb, x) * t;
      }
      return Vec3(x, y, p.PlanZ(s, x));
    };
    auto between = [&](float s0, float s1) {
      std::vector<float> ss{s0};
      for (float s : stations)
        if (s > s0 + 1e-3f && s < s1 - 1e-3f) ss.push_back(s);
      ss.push_back(s1);
      return ss;
    };
    SkinAt(stripes, onBody, between((p.frontRound() + 0.03f) / b.length, b.cabinStart - 0.005f), 0.0f, 1.0f, 1, 0.004f, 0.0f);
    if (!b.bed && b.cabinEnd < 0.95f)
      SkinAt(stripes, onBody, between(b.cabinEnd + 0.01f, 1.0f - (p.rearRound() + 0.02f) / b.length), 0.0f, 1.0f, 1, 0.004f, 0.0f);
    if (!b.openTop) {
      auto onRoof = [&](float s, float u) {
        float x = x0 + (x1 - x0) * u;
        float wt = p.RoofHalfWidth(s) + 0.014f;
        float y = p.RoofLine(s) + 0.028f - 0.004f * std::min(1.0f, std::abs(x) / (wt * 0.6f));
        return Vec3(x, y, p.Z(s));
      };
      Skin(stripes, onRoof, b.roofStart - 0.02f, std::min(b.cabinEnd - 0.01f, b.roofEnd + 0.02f), 0.0f, 1.0f, 4, 1,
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
  out.trim.CylinderZ(wheelZ - 0.02f, wheelZ + 0.02f, 0.17f, {-w * 0.48f, wheelY}, 10);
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

namespace {

// A body's meshes: every solid part in one mesh, each part's vertices carrying its material's
// slot, and the glass, which is see-through and drawn on its own.
struct BodyMeshes {
  enum Slot { kPaint, kTrim, kChrome, kHeadLamps, kTailLamps, kStripes, kSlots };
  std::shared_ptr<Mesh> solid, glass;
  std::array<bool, kSlots> packed{};  // which parts are in `solid`, in slot order
};

BodyMeshes MakeBodyMeshes(const CarBodyShape& b, const BodyProfile& p) {
  Parts parts;
  MeshBuilder stripes;
  Ends ends;
  BuildShell(p, b, parts, ends);
  BuildBed(p, b, parts);
  BuildCabin(p, b, parts);
  BuildDetails(p, b, parts);
  BuildNose(p, b, parts, *ends.front);
  BuildTail(p, b, parts, *ends.rear);
  BuildStripes(p, b, stripes);
  BuildInterior(p, b, parts);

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
  BodyMeshes out;
  MeshBuilder solid;
  uint8_t slots = 0;
  auto pack = [&](MeshBuilder& part, BodyMeshes::Slot slot) {
    if (part.empty()) return;
    solid.SetSlot(slots++);
    solid.Append(part);
    out.packed[slot] = true;
  };
  pack(parts.body, BodyMeshes::kPaint);
  pack(trim, BodyMeshes::kTrim);
  pack(parts.chrome, BodyMeshes::kChrome);
  pack(parts.lamps, BodyMeshes::kHeadLamps);
  pack(parts.tails, BodyMeshes::kTailLamps);
  pack(stripes, BodyMeshes::kStripes);
  if (!solid.empty()) out.solid = solid.Take();
  if (!parts.glass.empty()) out.glass = parts.glass.Take();
  return out;
}

// The bodies built last in an engine. The garage's car and the same car driven in a race (or
// shown again) share their meshes: nothing changes a body's mesh once it is built, only its
// materials, which every car has of its own.
struct RecentBodies {
  static constexpr size_t kKept = 3;
  std::vector<std::pair<CarBodyShape, BodyMeshes>> bodies;  // the latest last
};

const BodyMeshes& BodyMeshesOf(Engine& engine, const CarBodyShape& b, const BodyProfile& p) {
  constexpr const char* kRecent = "CarModelBuilder.recentBodies";
  auto recent = engine.resources().Load<RecentBodies>(kRecent);
  if (!recent) {
    recent = std::make_shared<RecentBodies>();
    engine.resources().Add<RecentBodies>("", kRecent, recent);
  }
  auto& bodies = recent->bodies;
  for (size_t i = 0; i < bodies.size(); ++i)
    if (bodies[i].first == b) {
      std::rotate(bodies.begin() + static_cast<std::ptrdiff_t>(i), bodies.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                  bodies.end());
      return bodies.back().second;
    }
  if (bodies.size() >= RecentBodies::kKept) bodies.erase(bodies.begin());
  bodies.emplace_back(b, MakeBodyMeshes(b, p));
  return bodies.back().second;
}

}  // namespace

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

  const BodyMeshes& meshes = BodyMeshesOf(engine, b, p);
  // Stripes contrast with the paint: white on dark cars, black on light ones.
  float lum = 0.3f * paint.r + 0.59f * paint.g + 0.11f * paint.b;
  Color stripe = lum < 0.45f ? Color{0.92f, 0.92f, 0.9f, 1} : Color{0.04f, 0.04f, 0.045f, 1};
  // The materials of the parts packed into the body mesh, in their slots' order, the paint first.
  // They keep their names, so the paint and the tail lamps are found and changed as before.
  std::vector<std::shared_ptr<Material>> materials;
  auto use = [&](BodyMeshes::Slot slot, auto make) {
    if (meshes.packed[slot]) materials.push_back(make());
  };
  use(BodyMeshes::kPaint, [&] { return car.paint; });
  use(BodyMeshes::kTrim, [] { return Mat("CarTrim", {1, 1, 1, 1}, 0.35f); });
  use(BodyMeshes::kChrome, [] { return Mat("CarChrome", {0.85f, 0.86f, 0.88f, 1}, 0.92f, 1.0f); });
  use(BodyMeshes::kHeadLamps, [] { return Mat("HeadLight", {1.0f, 0.97f, 0.88f, 1}, 0.9f, 0.0f, true); });
  use(BodyMeshes::kTailLamps, [] { return Mat("TailLight", {0.85f, 0.04f, 0.05f, 1}, 0.9f, 0.0f, true); });
  use(BodyMeshes::kStripes, [&] {
    auto m = Mat("CarStripes", stripe, 0.8f, 0.1f);
    m->clearCoat = 1.0f;
    return m;
  });
  Part(engine, root, "Body", meshes.solid, car.paint, &car.body);
  car.body->GetComponent<MeshRenderer>()->sharedMaterials = std::move(materials);
  car.body->tag = "ColorBody";
  Part(engine, root, "Glass", meshes.glass, Mat("CarGlass", {0.03f, 0.04f, 0.05f, 0.9f}, 0.97f, 0.0f));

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
