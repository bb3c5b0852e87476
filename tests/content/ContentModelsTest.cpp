#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include <nlohmann/json.hpp>

#include "content/common/UiIcons.h"
#include "content/models/CarModelBuilder.h"
#include "content/models/GarageEnvironment.h"
#include "content/models/ModelIcons.h"
#include "content/models/WheelModelBuilder.h"
#include "content/models/WorldTextures.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/graphics/Camera.h"
#include "platform/engine/graphics/MeshRenderer.h"
#include "platform/engine/graphics/ModelPicture.h"

namespace pl {
namespace {

using A = CarBodyShape::Archetype;
const A kArchetypes[] = {A::Sedan, A::Coupe,    A::Hatchback, A::Wagon, A::Suv,   A::Pickup,
                         A::Roadster, A::Supercar, A::Muscle, A::Van, A::Rally, A::Convertible};

// World-space box of every mesh under `root`. Primitive meshes are unit shapes.
struct Box3 {
  Vec3 lo{1e9f}, hi{-1e9f};
  Vec3 size() const { return hi - lo; }
};
Box3 Bounds(GameObject* root) {
  Box3 b;
  for (MeshRenderer* r : root->GetComponentsInChildren<MeshRenderer>(true)) {
    glm::mat4 m = r->transform()->localToWorldMatrix();
    std::vector<Vec3> pts = r->mesh->vertices;
    if (r->mesh->kind != Mesh::Kind::Triangles)
      for (int c = 0; c < 8; ++c) pts.push_back(Vec3((c & 1) - 0.5f, ((c >> 1) & 1) - 0.5f, ((c >> 2) & 1) - 0.5f));
    for (Vec3 p : pts) {
      Vec3 w(m * Vec4(p, 1.0f));
      b.lo = glm::min(b.lo, w);
      b.hi = glm::max(b.hi, w);
    }
  }
  return b;
}

// The triangles of one material slot of a packed mesh, on vertices of their own.
Mesh SlotPart(const Mesh& m, uint8_t slot) {
  Mesh out;
  out.kind = Mesh::Kind::Triangles;
  std::map<uint32_t, uint32_t> index;
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    if (m.slots.at(m.indices[i]) != slot) continue;
    for (int k = 0; k < 3; ++k) {
      uint32_t v = m.indices[i + k];
      auto [it, added] = index.emplace(v, static_cast<uint32_t>(out.vertices.size()));
      if (added) out.vertices.push_back(m.vertices[v]);
      out.indices.push_back(it->second);
    }
  }
  return out;
}

// Six times the enclosed volume: positive when every face winds outwards.
double SignedVolume(const Mesh& m) {
  double v = 0;
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    glm::dvec3 a(m.vertices[m.indices[i]]), b(m.vertices[m.indices[i + 1]]), c(m.vertices[m.indices[i + 2]]);
    v += glm::dot(a, glm::cross(b, c));
  }
  return v;
}

class ModelsTest : public ::testing::Test {
 protected:
  ModelsTest() { Log::SetStderr(false); }
  ~ModelsTest() override { Log::SetStderr(true); }
  LogCapture log;
  Engine engine;
};

TEST_F(ModelsTest, EveryArchetypeBuildsTheGameParts) {
  for (A a : kArchetypes) {
    SCOPED_TRACE(CarBodyShape::ArchetypeName(a));
    CarBodyShape shape = CarBodyShape::ForArchetype(a);
    CarModel car = CarModelBuilder::Build(engine, "Car", shape, {0.2f, 0.4f, 0.9f, 1});
    ASSERT_NE(car.body, nullptr);
    EXPECT_EQ(car.body->tag, "ColorBody");
    auto* r = car.body->GetComponent<MeshRenderer>();
    EXPECT_EQ(r->sharedMaterials.at(0), car.paint);
    EXPECT_EQ(car.paint->name, "CarPaint");
    EXPECT_EQ(car.paint->color(), Color(0.2f, 0.4f, 0.9f, 1));
    EXPECT_EQ(engine.FindWithTag("ColorBody"), car.body);
    // Every solid part is in the body's one mesh: each vertex in the slot of a material of its
    // own, every material drawing some of it, and the glass apart.
    std::set<std::string> kinds;
    for (const auto& m : r->sharedMaterials) kinds.insert(m->name);
    EXPECT_EQ(kinds.size(), r->sharedMaterials.size());
    for (const char* part : {"CarTrim", "CarChrome", "HeadLight", "TailLight"}) EXPECT_TRUE(kinds.count(part)) << part;
    EXPECT_FALSE(kinds.count("CarGlass"));
    ASSERT_EQ(r->mesh->slots.size(), r->mesh->vertices.size());
    std::set<uint8_t> used(r->mesh->slots.begin(), r->mesh->slots.end());
    EXPECT_EQ(used.size(), r->sharedMaterials.size());
    EXPECT_LT(*used.rbegin(), r->sharedMaterials.size());
    EXPECT_LE(r->sharedMaterials.size(), static_cast<size_t>(Mesh::kMaxSlots));
    const Mesh paint = SlotPart(*r->mesh, 0);

    // Mounts where the garage looks for them, at the axles, left side at -x.
    const char* names[4] = {"Wheel Models/FL", "Wheel Models/FR", "Wheel Models/RL", "Wheel Models/RR"};
    for (int i = 0; i < 4; ++i) {
      Transform* m = car.root->transform()->Find(names[i]);
      ASSERT_NE(m, nullptr) << names[i];
      EXPECT_EQ(m, car.wheelMounts[i]);
      Vec3 p = m->localPosition;
      EXPECT_EQ(p.x < 0, i % 2 == 0);
      EXPECT_NEAR(p.z, i < 2 ? shape.wheelBase / 2 : -shape.wheelBase / 2, 1e-4);
      EXPECT_NEAR(p.y, shape.wheelRadius, 1e-4);
      EXPECT_LT(std::abs(p.x), shape.width / 2);
    }
    EXPECT_FLOAT_EQ(car.wheelSize, shape.wheelRadius * 2);

    // The model is as big as its numbers say, standing on the ground.
    Box3 b = Bounds(car.root);
    EXPECT_NEAR(b.size().z, shape.length, 0.15f);
    EXPECT_NEAR(b.size().x, shape.width + 2 * 0.1f, 0.2f);  // mirrors stick out
    EXPECT_NEAR(b.hi.y, shape.height, shape.openTop ? 0.5f : 0.08f);
    EXPECT_GT(b.lo.y, 0.0f);

    // The bonnet and boot cover the tyres: the body is higher than the tyre tops over both axles.
    for (float axle : {shape.wheelBase / 2, -shape.wheelBase / 2}) {
      float top = 0.0f;
      for (Vec3 v : paint.vertices)
        if (std::abs(v.z - axle) < 0.1f) top = std::max(top, v.y);
      EXPECT_GT(top, 2 * shape.wheelRadius + 0.02f) << "axle at " << axle;
    }

    // Body and glass are closed and face outwards, or lighting would come out inside out.
    EXPECT_GT(SignedVolume(paint), 0.0);
    Transform* glass = car.root->transform()->Find("Glass");
    ASSERT_NE(glass, nullptr);
    EXPECT_GT(SignedVolume(*glass->gameObject()->GetComponent<MeshRenderer>()->mesh), 0.0);
    engine.DestroyImmediate(car.root);
  }
}

TEST_F(ModelsTest, TheDearerCarOfAFamilyWearsMoreKit) {
  // Everything but the wheels: a top-grade car of each family carries more parts' worth of
  // triangles than the plainest one of the same shape.
  auto detail = [&](A a, float grade) {
    CarBodyShape shape = CarBodyShape::ForArchetype(a);
    shape.grade = grade;
    CarModel car = CarModelBuilder::Build(engine, "Car", shape, {0.2f, 0.2f, 0.25f, 1});
    size_t triangles = 0;
    for (MeshRenderer* r : car.root->GetComponentsInChildren<MeshRenderer>(true)) triangles += r->mesh->indices.size() / 3;
    engine.DestroyImmediate(car.root);
    return triangles;
  };
  for (A a : kArchetypes) {
    SCOPED_TRACE(CarBodyShape::ArchetypeName(a));
    EXPECT_GT(detail(a, 1.0f), detail(a, 0.0f));
  }
}

TEST_F(ModelsTest, ClosedCabinsAreTintedGlassUnderARoofAndOpenCarsHaveNone) {
  for (A a : {A::Sedan, A::Van, A::Convertible}) {
    SCOPED_TRACE(CarBodyShape::ArchetypeName(a));
    CarBodyShape shape = CarBodyShape::ForArchetype(a);
    CarModel car = CarModelBuilder::Build(engine, "Car", shape, {1, 1, 1, 1});
    Transform* glass = car.root->transform()->Find("Glass");
    ASSERT_NE(glass, nullptr);
    Color tint = glass->gameObject()->GetComponent<MeshRenderer>()->sharedMaterial()->color();
    // Dark and mostly opaque: the cabin reads as closed, the seats only faintly behind it.
    EXPECT_LT(std::max({tint.r, tint.g, tint.b}), 0.1f);
    EXPECT_GE(tint.a, 0.85f);
    EXPECT_LT(tint.a, 1.0f);
    // The painted body reaches the roof over the cabin on closed cars only.
    float roofZ = shape.length * (0.5f - (shape.roofStart + shape.roofEnd) * 0.5f);
    float top = 0.0f;
    for (Vec3 v : SlotPart(*car.body->GetComponent<MeshRenderer>()->mesh, 0).vertices)
      if (std::abs(v.z - roofZ) < 0.3f) top = std::max(top, v.y);
    if (shape.openTop) EXPECT_LT(top, shape.height - 0.3f);
    else EXPECT_NEAR(top, shape.height, 0.02f);
    engine.DestroyImmediate(car.root);
  }
}

// The body's surface seen straight along z at (x, y): the nearest point from the front (or
// from behind, `facing` -1). NaN where the ray misses.
float BodyDepth(const Mesh& body, float x, float y, float facing) {
  float best = NAN;
  for (size_t i = 0; i + 2 < body.indices.size(); i += 3) {
    Vec3 a = body.vertices[body.indices[i]], b = body.vertices[body.indices[i + 1]], c = body.vertices[body.indices[i + 2]];
    float det = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
    if (std::abs(det) < 1e-9f) continue;
    float l0 = ((b.y - c.y) * (x - c.x) + (c.x - b.x) * (y - c.y)) / det;
    float l1 = ((c.y - a.y) * (x - c.x) + (a.x - c.x) * (y - c.y)) / det;
    if (l0 < 0 || l1 < 0 || l0 + l1 > 1) continue;
    float z = l0 * a.z + l1 * b.z + (1 - l0 - l1) * c.z;
    if (std::isnan(best) || z * facing > best * facing) best = z;
  }
  return best;
}

TEST_F(ModelsTest, LampsLieInTheCurvedEndsAndNothingStandsOffTheCar) {
  for (A a : kArchetypes)
    for (float grade : {0.0f, 1.0f}) {
      SCOPED_TRACE(std::string(CarBodyShape::ArchetypeName(a)) + " grade " + std::to_string(grade));
      CarBodyShape shape = CarBodyShape::ForArchetype(a);
      shape.grade = grade;
      CarModel car = CarModelBuilder::Build(engine, "Car", shape, {0.5f, 0.5f, 0.5f, 1});
      // Every part within the car's box: no panel flung off where it overhangs the body.
      for (MeshRenderer* r : car.root->GetComponentsInChildren<MeshRenderer>(true))
        for (Vec3 v : r->mesh->vertices) {
          ASSERT_LT(std::abs(v.x), shape.width * 0.5f + 0.15f) << r->gameObject()->name;
          ASSERT_LT(std::abs(v.z), shape.length * 0.5f + 0.2f) << r->gameObject()->name << " at " << v.x << ", " << v.y;
          ASSERT_GT(v.y, -0.01f) << r->gameObject()->name;
          ASSERT_LT(v.y, shape.height + 0.5f) << r->gameObject()->name;
        }
      // The head and tail lamps sit on the ends' curved faces, following them: neither proud of
      // them on a flat plate nor sunk into them.
      MeshRenderer* packed = car.body->GetComponent<MeshRenderer>();
      auto part = [&](const std::string& material) {
        for (size_t k = 0; k < packed->sharedMaterials.size(); ++k)
          if (packed->sharedMaterials[k]->name == material) return SlotPart(*packed->mesh, static_cast<uint8_t>(k));
        ADD_FAILURE() << "no " << material;
        return Mesh{};
      };
      const Mesh body = SlotPart(*packed->mesh, 0), head = part("HeadLight");
      float innerX = 1e9f, outerX = 0.0f;
      for (const char* name : {"HeadLight", "TailLight"}) {
        const Mesh lamps = part(name);
        const float facing = name[0] == 'H' ? 1.0f : -1.0f;
        for (Vec3 v : lamps.vertices) {
          // The ends' faces; the glass carried round onto the flanks is not seen along z.
          if (v.z * facing < shape.length * 0.3f || std::abs(v.x) > shape.width * 0.42f) continue;
          float d = BodyDepth(body, v.x, v.y, facing);
          ASSERT_FALSE(std::isnan(d)) << name << " at " << v.x << ", " << v.y;
          float out = (v.z - d) * facing;
          EXPECT_GT(out, -0.01f) << name << " at " << v.x << ", " << v.y;
          EXPECT_LT(out, 0.05f) << name << " at " << v.x << ", " << v.y;
          if (facing > 0) innerX = std::min(innerX, std::abs(v.x)), outerX = std::max(outerX, std::abs(v.x));
        }
      }
      // The nose's corners sweep back, and the headlamps with them: their outer ends lie further
      // back than their inner ends.
      float inner = -1e9f, outer = -1e9f, band = (outerX - innerX) * 0.2f;
      for (Vec3 v : head.vertices) {
        if (std::abs(v.x) < innerX + band) inner = std::max(inner, v.z);
        if (std::abs(v.x) > outerX - band) outer = std::max(outer, v.z);
      }
      EXPECT_LT(outer, inner - 0.01f);
      engine.DestroyImmediate(car.root);
    }
}

TEST_F(ModelsTest, ASupercarsEngineCoverIsPaintedWhereOthersHaveGlass) {
  for (A a : {A::Supercar, A::Coupe}) {
    SCOPED_TRACE(CarBodyShape::ArchetypeName(a));
    CarBodyShape shape = CarBodyShape::ForArchetype(a);
    CarModel car = CarModelBuilder::Build(engine, "Car", shape, {1, 1, 1, 1});
    const Mesh& glass = *car.root->transform()->Find("Glass")->gameObject()->GetComponent<MeshRenderer>()->mesh;
    float back = 1e9f;
    for (Vec3 v : glass.vertices) back = std::min(back, v.z);
    // The glass's back edge over the length behind the roof to the deck.
    float roofEnd = shape.length * (0.5f - shape.roofEnd), deck = shape.length * (0.5f - shape.cabinEnd);
    float share = (roofEnd - back) / (roofEnd - deck);
    if (a == A::Supercar) {
      EXPECT_LT(share, 0.4f);
      // Painted panel over the engine, up at the glass's height.
      float top = 0.0f;
      for (Vec3 v : SlotPart(*car.body->GetComponent<MeshRenderer>()->mesh, 0).vertices)
        if (std::abs(v.z - (roofEnd + deck) * 0.5f) < 0.1f && std::abs(v.x) < 0.2f) top = std::max(top, v.y);
      EXPECT_GT(top, shape.height * 0.8f);
    } else {
      EXPECT_GT(share, 0.9f);
    }
    engine.DestroyImmediate(car.root);
  }
}

TEST_F(ModelsTest, SharedPaintIsKeptAsGiven) {
  auto shared = std::make_shared<Material>("Fleet", Color{1, 1, 0, 1});
  CarModel a = CarModelBuilder::Build(engine, "A", CarBodyShape{}, {1, 0, 0, 1}, nullptr, shared);
  CarModel b = CarModelBuilder::Build(engine, "B", CarBodyShape{}, {0, 1, 0, 1}, nullptr, shared);
  EXPECT_EQ(a.paint, shared);
  EXPECT_EQ(b.body->GetComponent<MeshRenderer>()->sharedMaterial(), shared.get());
  EXPECT_EQ(shared->color(), Color(1, 1, 0, 1));
}

// A car built again (the garage's car, then the same car in a race) takes the body meshes made
// the first time, but never another shape's, and its materials are its own: painting one copy
// leaves the other as it was, and its stripes take its own paint's contrast.
TEST_F(ModelsTest, ACarBuiltAgainSharesItsMeshesButNotItsMaterials) {
  CarBodyShape striped = CarBodyShape::ForArchetype(A::Muscle);
  striped.grade = 1.0f;
  CarBodyShape other = striped;
  other.length += 0.2f;
  auto meshOf = [](const CarModel& car) { return car.body->GetComponent<MeshRenderer>()->mesh; };
  auto materialNamed = [](const CarModel& car, const std::string& name) -> Material* {
    for (const auto& m : car.body->GetComponent<MeshRenderer>()->sharedMaterials)
      if (m && m->name == name) return m.get();
    return nullptr;
  };
  CarModel dark = CarModelBuilder::Build(engine, "Dark", striped, {0.05f, 0.05f, 0.05f, 1});
  CarModel longer = CarModelBuilder::Build(engine, "Longer", other, {0.05f, 0.05f, 0.05f, 1});
  CarModel light = CarModelBuilder::Build(engine, "Light", striped, {0.95f, 0.95f, 0.95f, 1});
  EXPECT_EQ(meshOf(light), meshOf(dark));
  EXPECT_NE(meshOf(longer), meshOf(dark));
  EXPECT_NE(Bounds(longer.root).size().z, Bounds(dark.root).size().z);
  ASSERT_NE(materialNamed(dark, "CarStripes"), nullptr) << "a dear muscle car wears stripes";
  EXPECT_NE(materialNamed(dark, "CarStripes")->color(), materialNamed(light, "CarStripes")->color());
  EXPECT_EQ(dark.body->GetComponent<MeshRenderer>()->sharedMaterials.size(),
            light.body->GetComponent<MeshRenderer>()->sharedMaterials.size());
  light.paint->SetColor({1, 0, 0, 1});
  EXPECT_EQ(dark.paint->color(), Color(0.05f, 0.05f, 0.05f, 1));
  EXPECT_NE(materialNamed(dark, "TailLight"), materialNamed(light, "TailLight"));
}

TEST_F(ModelsTest, FittedWheelsFaceOutwardsAtTheCarsSize) {
  CarBodyShape shape = CarBodyShape::ForArchetype(A::Suv);
  CarModel car = CarModelBuilder::Build(engine, "Car", shape, {1, 1, 1, 1});
  CarModelBuilder::FitWheels(engine, car, WheelStyle::Preset(3));
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(car.wheelMounts[i]->childCount(), 1);
    Transform* w = car.wheelMounts[i]->GetChild(0);
    EXPECT_EQ(w->localScale, Vec3(shape.wheelRadius * 2));
    // The rim's face is at the wheel's -x; turned about y on the right so it faces out there too.
    Vec3 face = w->TransformDirection({-1, 0, 0});
    EXPECT_NEAR(face.x, i % 2 == 0 ? -1.0f : 1.0f, 1e-4) << i;
  }
  Box3 b = Bounds(car.wheelMounts[0]->GetChild(0)->gameObject());
  EXPECT_NEAR(b.size().y, shape.wheelRadius * 2, 0.02f);
}

// The fitted tyre's side wall over its radius, as drawn, and the rim's outer radius over the
// tyre's: whatever set is fitted, the family decides the first and the rim fills the bead.
std::pair<float, float> ProfileOf(Transform* wheel) {
  const Mesh& m = *WheelModelBuilder::PartOf(*wheel->gameObject())->mesh;
  float rim = WheelModelBuilder::RadiusOf(m, WheelModelBuilder::kRimSlot) /
              WheelModelBuilder::RadiusOf(m, WheelModelBuilder::kTyreSlot);
  return {WheelModelBuilder::SidewallOf(m), rim};
}

TEST_F(ModelsTest, TyreProfileFollowsTheFamilyWhateverSetIsFittedAndKeepsTheDiameter) {
  std::map<A, float> sidewall;
  for (A a : kArchetypes) {
    CarBodyShape shape = CarBodyShape::ForArchetype(a);
    // Sets of the smallest (0.62) and the largest (0.8) rims.
    for (int set : {24, 29}) {
      SCOPED_TRACE(std::string(CarBodyShape::ArchetypeName(a)) + " set " + std::to_string(set));
      CarModel car = CarModelBuilder::Build(engine, "Car", shape, {1, 1, 1, 1});
      CarModelBuilder::FitWheels(engine, car, WheelStyle::Preset(set));
      Transform* wheel = car.wheelMounts[2]->GetChild(0);
      auto [wall, rim] = ProfileOf(wheel);
      EXPECT_NEAR(wall, shape.sidewall, 0.01f);
      // The rim's lip sits just outside the bead, never inside the tread or short of the bead.
      EXPECT_GT(rim, 1.0f - wall);
      EXPECT_LT(rim, (1.0f - wall) * 1.1f);
      EXPECT_NEAR(Bounds(wheel->gameObject()).size().y, shape.wheelRadius * 2, 0.02f);
      // The four wheels share one fitted mesh.
      EXPECT_EQ(WheelModelBuilder::PartOf(*car.wheelMounts[0]->GetChild(0)->gameObject())->mesh,
                WheelModelBuilder::PartOf(*wheel->gameObject())->mesh);
      sidewall[a] = wall;
      engine.DestroyImmediate(car.root);
    }
  }
  // Tall side walls on the off-roaders and the van, low profiles on the fast cars.
  for (A tall : {A::Suv, A::Pickup, A::Van})
    for (A low : {A::Supercar, A::Roadster, A::Muscle, A::Coupe}) EXPECT_GT(sidewall[tall], sidewall[low] * 1.3f);
  EXPECT_GT(sidewall[A::Suv], sidewall[A::Sedan] * 1.2f);
  EXPECT_LT(sidewall[A::Supercar], sidewall[A::Sedan] * 0.8f);
  // The supercar's rims are the larger ones in metres too, though its tyres are no taller.
  auto rimDiameter = [](A a) {
    CarBodyShape s = CarBodyShape::ForArchetype(a);
    return s.wheelRadius * 2 * (1 - s.sidewall);
  };
  EXPECT_GT(rimDiameter(A::Supercar), rimDiameter(A::Suv) * 1.15f);
}

TEST_F(ModelsTest, WheelIsDiameterOneWithItsFaceAtMinusX) {
  for (int rim = 0; rim < WheelStyle::kPresetCount; ++rim) {
    SCOPED_TRACE(rim);
    GameObject* w = WheelModelBuilder::Build(engine, "Wheel", WheelStyle::Preset(rim, {1, 0, 0, 1}));
    Box3 b = Bounds(w);
    EXPECT_NEAR(b.size().y, 1.0f, 0.02f);
    EXPECT_NEAR(b.size().z, 1.0f, 0.02f);
    EXPECT_NEAR(b.size().x, 0.32f, 0.03f);
    // One part: the tyre and the metal in their material slots; the rim's own vertices wear the
    // set's colour.
    EXPECT_EQ(w->transform()->childCount(), 1);
    MeshRenderer* part = WheelModelBuilder::PartOf(*w);
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(part->sharedMaterials.size(), 2u);
    EXPECT_GT(part->sharedMaterials[WheelModelBuilder::kRimSlot]->metallic, 0.5f);
    EXPECT_EQ(part->sharedMaterials[WheelModelBuilder::kTyreSlot]->metallic, 0.0f);
    const Mesh& m = *part->mesh;
    ASSERT_EQ(m.colors.size(), m.vertices.size());
    ASSERT_EQ(m.slots.size(), m.vertices.size());
    double sum = 0;
    int painted = 0;
    for (size_t i = 0; i < m.vertices.size(); ++i) {
      if (m.colors[i] != Color(1, 0, 0, 1)) continue;
      EXPECT_EQ(m.slots[i], WheelModelBuilder::kRimSlot);
      sum += m.vertices[i].x, ++painted;
    }
    ASSERT_GT(painted, 0);
    EXPECT_LT(sum / painted, 0.0) << "the spokes should sit on the outer (-x) side";
    // The tread is the tyre's: its outermost vertices are in the tyre's slot.
    EXPECT_NEAR(WheelModelBuilder::RadiusOf(m, WheelModelBuilder::kTyreSlot), 0.5f, 0.01f);
    EXPECT_LT(WheelModelBuilder::RadiusOf(m, WheelModelBuilder::kRimSlot), 0.45f);
    engine.DestroyImmediate(w);
  }
}

TEST(WheelStyleTest, ThirtyPresetsAreThirtyDesigns) {
  std::set<std::tuple<int, int, int, int, bool>> seen;
  for (int i = 0; i < WheelStyle::kPresetCount; ++i) {
    WheelStyle s = WheelStyle::Preset(i);
    seen.insert({static_cast<int>(s.spokes), s.spokeCount, static_cast<int>(s.rimSize * 100), static_cast<int>(s.dish * 1000),
                 s.centreCap});
  }
  EXPECT_EQ(seen.size(), static_cast<size_t>(WheelStyle::kPresetCount));
  EXPECT_EQ(WheelStyle::Preset(31).spokes, WheelStyle::Preset(1).spokes);
  EXPECT_EQ(WheelStyle::Preset(-1).spokeCount, WheelStyle::Preset(29).spokeCount);
}

TEST(CarBodyShapeTest, ReadsTheCatalogueNumbers) {
  LogCapture log;
  Log::SetStderr(false);
  struct Case {
    const char* json;
    A archetype;
    float length;
    bool warns;
  };
  const Case cases[] = {
      {R"({"archetype": "coupe", "length": 4.3})", A::Coupe, 4.3f, false},
      {R"({"length": 4.9})", A::Sedan, 4.9f, false},
      {R"({"archetype": "hovercraft"})", A::Sedan, CarBodyShape{}.length, true},
      {R"({"archetype": "van", "length": "long"})", A::Van, CarBodyShape::ForArchetype(A::Van).length, true},
      {R"({"length": -3})", A::Sedan, 2.5f, false},
      {R"({"length": 99})", A::Sedan, 7.0f, false},
      {R"([1, 2])", A::Sedan, CarBodyShape{}.length, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    log.Clear();
    CarBodyShape s = CarBodyShape::FromJson(nlohmann::json::parse(c.json));
    EXPECT_EQ(s.archetype, c.archetype);
    EXPECT_FLOAT_EQ(s.length, c.length);
    EXPECT_EQ(!log.Lines().empty(), c.warns);
  }
  Log::SetStderr(true);
}

TEST(CarBodyShapeTest, ClampKeepsABuildableCar) {
  CarBodyShape s;
  s.length = 3.0f;
  s.wheelBase = 9.0f;
  s.wheelRadius = 2.0f;
  s.cabinStart = 0.9f;
  s.cabinEnd = 0.2f;
  s.roofStart = 0.1f;
  s.roofEnd = 0.05f;
  s.Clamp();
  EXPECT_LE(s.wheelBase + s.wheelRadius * 2.4f, s.length + 1e-4f);
  EXPECT_LT(s.cabinStart, s.roofStart);
  EXPECT_LT(s.roofStart, s.roofEnd);
  EXPECT_LT(s.roofEnd, s.cabinEnd);
  EXPECT_LE(s.cabinEnd, 1.0f);
}

TEST(WheelStyleTest, ReadsRimAndColours) {
  LogCapture log;
  Log::SetStderr(false);
  WheelStyle s = WheelStyle::FromJson(nlohmann::json::parse(R"({"rim": 7, "color": [0.1, 0.2, 0.3], "spokes": 40})"));
  EXPECT_EQ(s.spokes, WheelStyle::Preset(7).spokes);
  EXPECT_EQ(s.rimColor, Color(0.1f, 0.2f, 0.3f, 1));
  EXPECT_EQ(s.spokeCount, 20);
  EXPECT_TRUE(log.Lines().empty());
  WheelStyle bad = WheelStyle::FromJson(nlohmann::json::parse(R"({"rim": "x", "color": [1, "g", 0]})"));
  EXPECT_EQ(bad.spokes, WheelStyle::Preset(0).spokes);
  EXPECT_EQ(bad.rimColor, WheelStyle{}.rimColor);
  EXPECT_EQ(log.Lines().size(), 2u);
  Log::SetStderr(true);
}

TEST_F(ModelsTest, IconsAreRegisteredWithPlaceholdersAndModels) {
  const std::pair<int, const char*> names[] = {{0, "wheel_01"}, {8, "wheel_09"}, {9, "wheel_10"}, {99, "wheel_100"}};
  for (auto [id, name] : names) EXPECT_EQ(ModelIcons::WheelPreviewName(id), name);

  auto car = ModelIcons::AddCarIcon(engine, 12, CarBodyShape::ForArchetype(A::Pickup), {0, 1, 0, 1}, WheelStyle::Preset(2));
  auto wheel = ModelIcons::AddWheelPreview(engine, 9, WheelStyle::Preset(9));
  EXPECT_EQ(engine.resources().Load<Sprite>("CarsIcons/12"), car);
  EXPECT_EQ(engine.resources().Load<Sprite>("WheelsPreview/wheel_10"), wheel);
  EXPECT_EQ(car->name, "12");
  // Placeholders: right size, some opaque pixels, a clear background.
  for (const auto& s : {car, wheel}) {
    Texture& t = *s->texture;
    const std::vector<uint8_t>& px = t.Pixels();
    ASSERT_EQ(px.size(), static_cast<size_t>(t.width) * t.height * 4);
    EXPECT_EQ(px[3], 0);
    bool opaque = false;
    for (size_t i = 3; i < px.size(); i += 4) opaque |= px[i] == 255;
    EXPECT_TRUE(opaque);
  }
  EXPECT_EQ(car->texture->width, ModelIcons::kCarIconWidth);

  auto pictures = engine.resources().LoadAll<ModelPicture>("ModelPictures");
  ASSERT_EQ(pictures.size(), 2u);
  EXPECT_EQ(pictures[0]->texture, car->texture);
  EXPECT_FALSE(pictures[0]->drawn);
  GameObject* model = pictures[0]->build(engine);
  ASSERT_NE(model, nullptr);
  EXPECT_NE(model->GetComponentInChildren<MeshRenderer>(), nullptr);
  EXPECT_EQ(model->transform()->Find("Wheel Models/RR")->childCount(), 1);
}

TEST_F(ModelsTest, GarageHasATurntableAndAKeyLight) {
  GarageParts g = GarageEnvironment::Build(engine);
  ASSERT_NE(g.turntable, nullptr);
  EXPECT_EQ(g.turntable->gameObject()->name, "Turntable");
  EXPECT_TRUE(g.turntable->IsChildOf(g.root->transform()));
  EXPECT_GT(g.turntable->position().y, 0.0f);
  ASSERT_NE(g.keyLight, nullptr);
  auto* light = g.keyLight->GetComponent<Light>();
  ASSERT_NE(light, nullptr);
  EXPECT_EQ(light->type, Light::Type::Directional);
  EXPECT_TRUE(light->shadows);
  EXPECT_LT(g.keyLight->transform()->forward().y, -0.5f);
  // The suggested camera looks at the turntable from outside it.
  EXPECT_GT(glm::length(g.cameraPosition - g.cameraTarget), 3.0f);
  EXPECT_FALSE(g.clearToSky);
}

}  // namespace

namespace {
// FNV-1a over the pixels: a change in any byte changes it.
uint64_t PixelHash(const std::vector<uint8_t>& px) {
  uint64_t h = 1469598103934665603ull;
  for (uint8_t b : px) h = (h ^ b) * 1099511628211ull;
  return h;
}
}  // namespace

// Generated pictures draw their pixels when first asked for them, once, and the pixels are the
// ones these pictures have always had (the hashes were taken when they were drawn at load).
TEST_F(ModelsTest, GeneratedPicturesArePaintedOnFirstUseWithTheirOwnPixels) {
  struct Case {
    const char* what;
    std::shared_ptr<Texture> texture;
    uint64_t hash;
  };
  const Case cases[] = {
      {"road", WorldTextures::Road({0.3f, 0.31f, 0.33f, 1}), 0xb6be60755fb47522ull},
      {"lit facade", WorldTextures::Facade({0.7f, 0.6f, 0.5f, 1}, true), 0x4967488a1103dcd4ull},
      {"grain", WorldTextures::Grain(0.2f), 0x3e16edb84cd0e51aull},
      {"gas icon", UiIcons::Make(UiIcons::Glyph::Gas, 96)->texture, 0xcfd155842abb2a3ull},
      {"steering icon", UiIcons::Make(UiIcons::Glyph::SteeringWheel, 48)->texture, 0x20715d42debe19d3ull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Texture& t = *c.texture;
    EXPECT_FALSE(t.Drawn());
    EXPECT_TRUE(t.rgba.empty());
    const std::vector<uint8_t>& px = t.Pixels();
    EXPECT_TRUE(t.Drawn());
    ASSERT_EQ(px.size(), static_cast<size_t>(t.width) * t.height * 4);
    EXPECT_EQ(PixelHash(px), c.hash);
    // Once uploaded they may go, and come back the same when read again.
    EXPECT_TRUE(t.DropPixels());
    EXPECT_TRUE(t.rgba.empty());
    EXPECT_EQ(PixelHash(t.Pixels()), c.hash);
    // Asked again, it keeps what is there rather than drawing over a caller's change, and a
    // changed version is not thrown away.
    t.rgba[0] ^= 1;
    ++t.version;
    EXPECT_EQ(&t.Pixels(), &px);
    EXPECT_NE(PixelHash(t.Pixels()), c.hash);
    EXPECT_FALSE(t.DropPixels());
    EXPECT_FALSE(t.rgba.empty());
  }
  // Pixels put in before the first read (the model's picture over its placeholder) stay.
  auto icon = ModelIcons::AddWheelPreview(engine, 3, WheelStyle::Preset(3))->texture;
  icon->rgba.assign(static_cast<size_t>(icon->width) * icon->height * 4, 7);
  EXPECT_TRUE(icon->Drawn());
  EXPECT_EQ(icon->Pixels(), std::vector<uint8_t>(icon->rgba.size(), 7));
  // ...and are never dropped for the placeholder to be drawn in their place.
  EXPECT_FALSE(icon->DropPixels());
  EXPECT_EQ(icon->Pixels(), std::vector<uint8_t>(icon->rgba.size(), 7));
}

}  // namespace pl
