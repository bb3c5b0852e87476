#include "content/models/WheelModelBuilder.h"

#include <algorithm>
#include <cmath>

#include "content/models/MeshBuilder.h"
#include "platform/engine/Engine.h"
#include "platform/engine/graphics/Mesh.h"
#include "platform/engine/graphics/MeshRenderer.h"

namespace pl {
namespace {

constexpr float kPi = 3.14159265f;
constexpr float kHalfWidth = 0.16f;  // the tyre is 0.32 wide for a diameter of 1

// A point on the wheel face: radius r at angle a, at axle position x.
Vec3 At(float r, float a, float x) { return {x, r * std::cos(a), r * std::sin(a)}; }

std::shared_ptr<Material> Surface(const char* name, float smooth, float metal) {
  auto m = std::make_shared<Material>(name, Color{1, 1, 1, 1});
  m->smoothness = smooth;
  m->metallic = metal;
  return m;
}

void Spokes(const WheelStyle& s, float rimR, float face, MeshBuilder& rim, MeshBuilder& holes) {
  const int n = std::clamp(s.spokeCount, 3, 20);
  // The inner end lies inside the hub cylinder of radius 0.095 and the outer end just past the
  // barrel at 0.9 of the rim radius, so beams from r0 to r1 have both ends buried. With rimR 0.34,
  // r1 is about 0.313 against a barrel of 0.306.
  const float r0 = 0.085f, r1 = rimR * 0.92f;
  const float depth = 0.035f, x = face + depth * 0.5f;
  const Vec3 axle(1, 0, 0);
  for (int k = 0; k < n; ++k) {
    float a = 2.0f * kPi * static_cast<float>(k) / static_cast<float>(n);
    switch (s.spokes) {
      case WheelStyle::Spokes::Bar:
      case WheelStyle::Spokes::Dish:
        rim.Beam(At(r0, a, x), At(r1, a, x), depth, s.spokeWidth, axle);
        break;
      case WheelStyle::Spokes::Split: {
        float d = kPi / static_cast<float>(n) * 0.35f;
        float mid = r0 + (r1 - r0) * 0.3f;
        rim.Beam(At(r0, a, x), At(mid, a, x), depth, s.spokeWidth * 1.6f, axle);
        rim.Beam(At(mid, a, x), At(r1, a - d, x), depth, s.spokeWidth, axle);
        rim.Beam(At(mid, a, x), At(r1, a + d, x), depth, s.spokeWidth, axle);
        break;
      }
      case WheelStyle::Spokes::Twisted:
        rim.Beam(At(r0, a, x), At((r0 + r1) * 0.5f, a + 0.12f, x), depth, s.spokeWidth, axle);
        rim.Beam(At((r0 + r1) * 0.5f, a + 0.12f, x), At(r1, a + 0.38f, x), depth, s.spokeWidth, axle);
        break;
      case WheelStyle::Spokes::Mesh: {
        // Each beam ends three quarters of a spoke interval to one side, so the forward beam of
        // one spoke crosses the backward beam of the next.
        float d = kPi / static_cast<float>(n) * 1.5f;
        rim.Beam(At(r0, a, x), At(r1, a + d, x), depth, s.spokeWidth, axle);
        rim.Beam(At(r0, a, x), At(r1, a - d, x), depth, s.spokeWidth, axle);
        break;
      }
      case WheelStyle::Spokes::Disc: {
        // No hole is cut: short dark cylinders stand 0.004 in front of the disc added after the
        // loop, midway between the spoke angles, with spokeWidth as their radius.
        Vec3 c = At(rimR * 0.58f, a + kPi / static_cast<float>(n), 0.0f);
        holes.CylinderX(face - 0.004f, face + 0.01f, s.spokeWidth, {c.y, c.z}, 16);
        break;
      }
      case WheelStyle::Spokes::Star: {
        // Dividing by the radius turns the width at the hub into an angle: 0.11 / 0.085 * 0.5 is
        // about 0.65 radians to each side. The prism then narrows to a point at the rim.
        float half = s.spokeWidth / r0 * 0.5f;
        rim.Prism(At(r0, a - half, face), At(r0, a + half, face), At(r1, a, face), Vec3(depth, 0, 0));
        break;
      }
      case WheelStyle::Spokes::Turbine: {
        Vec3 tangent = glm::normalize(At(1.0f, a + kPi * 0.5f, 0.0f));
        rim.Beam(At(r0 + 0.02f, a, x), At(r1, a + 0.5f, x), 0.012f, s.spokeWidth,
                 glm::normalize(axle + tangent * 0.8f));
        break;
      }
    }
  }
  if (s.spokes == WheelStyle::Spokes::Disc) rim.CylinderX(face, face + 0.02f, rimR * 0.93f, {0, 0}, 40);
}

// The bead (innermost) and tread (outermost) radii round the axle of a wheel's tyre: the
// vertices in its slot, or all of a mesh without slots.
std::pair<float, float> TyreRadii(const Mesh& wheel) {
  float lo = 1e9f, hi = 0.0f;
  const bool slotted = wheel.slots.size() == wheel.vertices.size();
  for (size_t i = 0; i < wheel.vertices.size(); ++i) {
    if (slotted && wheel.slots[i] != WheelModelBuilder::kTyreSlot) continue;
    const Vec3& v = wheel.vertices[i];
    float r = std::sqrt(v.y * v.y + v.z * v.z);
    lo = std::min(lo, r);
    hi = std::max(hi, r);
  }
  return {lo, hi};
}

}  // namespace

float WheelModelBuilder::SidewallOf(const Mesh& wheel) {
  auto [bead, tread] = TyreRadii(wheel);
  return tread > 0.0f ? (tread - bead) / tread : 0.0f;
}

float WheelModelBuilder::RadiusOf(const Mesh& wheel, uint8_t slot) {
  float r = 0.0f;
  for (size_t i = 0; i < wheel.vertices.size() && i < wheel.slots.size(); ++i)
    if (wheel.slots[i] == slot) r = std::max(r, std::hypot(wheel.vertices[i].y, wheel.vertices[i].z));
  return r;
}

MeshRenderer* WheelModelBuilder::PartOf(GameObject& wheel) {
  Transform* part = wheel.transform()->Find(kPartName);
  return part ? part->gameObject()->GetComponent<MeshRenderer>() : nullptr;
}

std::shared_ptr<Mesh> WheelModelBuilder::FitProfile(GameObject& wheel, float sidewall, std::shared_ptr<Mesh> fitted) {
  MeshRenderer* r = PartOf(wheel);
  if (!r || !r->mesh || r->mesh->vertices.empty()) return nullptr;
  if (!fitted) {
    const Mesh& built = *r->mesh;
    auto [bead, tread] = TyreRadii(built);
    const float newBead = tread * (1.0f - std::clamp(sidewall, 0.15f, 0.55f));
    // Every point of the tyre's section keeps its depth below the tread in proportion, so the
    // tread blocks stay whole and the side wall band moves with the wall.
    const float s = (tread - newBead) / std::max(tread - bead, 1e-4f);
    // The rim scales about the axle only: the spoke face keeps its depth in the tyre.
    const float k = newBead / std::max(bead, 1e-4f);
    fitted = std::make_shared<Mesh>(built);
    fitted->gpu.reset();
    ++fitted->version;
    const bool slotted = fitted->slots.size() == fitted->vertices.size();
    for (size_t i = 0; i < fitted->vertices.size(); ++i) {
      Vec3& v = fitted->vertices[i];
      if (slotted && fitted->slots[i] != kTyreSlot) {
        v.y *= k;
        v.z *= k;
        continue;
      }
      float d = std::sqrt(v.y * v.y + v.z * v.z);
      if (d < 1e-6f) continue;
      float t = (tread - (tread - d) * s) / d;
      v.y *= t;
      v.z *= t;
    }
  }
  r->mesh = fitted;
  return fitted;
}

GameObject* WheelModelBuilder::Build(Engine& engine, const std::string& name, const WheelStyle& style, Transform* parent) {
  GameObject* root = engine.CreateObject(name, parent);
  Transform* t = root->transform();
  const float rimR = std::clamp(style.rimSize, 0.5f, 0.85f) * 0.5f;
  const float face = -kHalfWidth + std::clamp(style.dish, 0.0f, 0.12f) + 0.008f;
  const int seg = 24;

  // One part, one draw, in two material slots: the tyre with its tread and side wall band, and
  // the metal: the rim with the bolts, cap, disc, calliper and the disc wheel's holes behind it.
  // Parts of one slot differ by their vertex colours.
  MeshBuilder tyre, rim, hub, holes;
  tyre.SetColor(style.tyreColor);
  // The tyre's section from the inner bead round the tread to the outer bead.
  tyre.RevolveX({{rimR * 0.98f, kHalfWidth - 0.01f},
                 {0.44f, kHalfWidth + 0.006f},
                 {0.485f, kHalfWidth - 0.04f},
                 {0.485f, -kHalfWidth + 0.04f},
                 {0.44f, -kHalfWidth - 0.006f},
                 {rimR * 0.98f, -kHalfWidth + 0.01f}},
                seg);
  // Tread blocks across the tread, split by a groove down the middle every other block, on a
  // carcass a centimetre smaller so that the blocks' faces make the tyre's diameter, and a
  // lighter band round the outer side wall. The blocks are part of the tyre's mesh: one draw.
  const int blocks = 18;
  for (int k = 0; k < blocks; ++k) {
    float a = 2.0f * kPi * static_cast<float>(k) / static_cast<float>(blocks);
    Vec3 tangent = At(1.0f, a + kPi * 0.5f, 0.0f);
    float x0 = -kHalfWidth + 0.045f, x1 = kHalfWidth - 0.045f;
    if (k % 2) x0 = 0.012f;
    tyre.Beam(At(0.4945f, a, x0), At(0.4945f, a, x1), 0.1f, 0.011f, tangent);
  }
  tyre.SetColor({0.2f, 0.2f, 0.21f, 1});
  tyre.RevolveX({{0.455f, -kHalfWidth - 0.012f}, {0.435f, -kHalfWidth - 0.014f}, {0.415f, -kHalfWidth - 0.012f}}, seg);
  // Rim lip, dish and barrel, seen from the face.
  rim.SetColor(style.rimColor);
  rim.RevolveX({{rimR * 1.04f, -kHalfWidth + 0.004f},
                {rimR * 1.0f, -kHalfWidth - 0.002f},
                {rimR * 0.95f, -kHalfWidth + 0.004f},
                {rimR * 0.9f, face},
                {rimR * 0.9f, kHalfWidth - 0.02f},
                {rimR * 0.7f, kHalfWidth - 0.01f}},
               seg);
  Spokes(style, rimR, face, rim, holes);
  rim.CylinderX(face - 0.004f, face + 0.07f, 0.095f, {0, 0}, 16);

  hub.SetColor({0.02f, 0.02f, 0.025f, 1});
  hub.Append(holes);
  hub.SetColor({0.8f, 0.8f, 0.82f, 1});
  for (int k = 0; k < 5; ++k) {
    Vec3 c = At(0.055f, 2.0f * kPi * k / 5.0f, 0.0f);
    hub.CylinderX(face - 0.016f, face, 0.012f, {c.y, c.z}, 4);
  }
  if (style.centreCap) hub.CylinderX(face - 0.02f, face, 0.038f, {0, 0}, 10);

  hub.SetColor({0.32f, 0.32f, 0.34f, 1});
  hub.CylinderX(0.02f, 0.045f, rimR * 0.8f, {0, 0}, 16);
  hub.CylinderX(0.01f, 0.07f, rimR * 0.35f, {0, 0}, 8);
  hub.SetColor(style.caliperColor);
  {
    float a = kPi * 0.6f, r = rimR * 0.74f;
    hub.Beam(At(r, a - 0.28f, 0.033f), At(r, a + 0.28f, 0.033f), 0.075f, 0.085f, Vec3(1, 0, 0));
  }

  rim.Append(hub);
  MeshBuilder wheel;
  wheel.SetSlot(kTyreSlot);
  wheel.Append(tyre);
  wheel.SetSlot(kRimSlot);
  wheel.Append(rim);
  GameObject* part = engine.CreateObject(kPartName, t);
  auto* r = part->AddComponent<MeshRenderer>();
  r->mesh = wheel.Take();
  r->sharedMaterials = {Surface("WheelTyre", 0.22f, 0.0f), Surface("WheelRim", 0.8f, 0.85f)};
  return root;
}

}  // namespace pl
