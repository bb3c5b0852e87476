#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "content/CarPrefabs.h"
#include "content/common/Catalogue.h"
#include "content/models/CarModelBuilder.h"
#include "content/models/WheelStyle.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/graphics/MeshRenderer.h"

namespace pl {
namespace {

using A = CarBodyShape::Archetype;

std::filesystem::path SourceDir() {
  const char* source = std::getenv("PITLANE_SOURCE_DIR");
  return source ? source : PITLANE_SOURCE_DIR_BUILT;
}

// A car drawn flat into a 1 cm grid of covered cells, looking along one axis: side-on the
// columns run along the car (z), front-on across it (x); rows are heights from the ground up.
struct Mask {
  static constexpr float kCell = 0.01f;
  float lo = 0.0f;  // the first column's position
  int width = 0, height = 0;
  std::vector<unsigned char> cells;

  bool At(int c, int r) const { return c >= 0 && r >= 0 && c < width && r < height && cells[r * width + c]; }
  float Column(float along) const { return (along - lo) / kCell; }
  // Highest and lowest covered height in the columns between two positions, in metres.
  float Top(float from, float to) const {
    int top = -1;
    for (int c = std::max(0, static_cast<int>(Column(from))); c < std::min(width, static_cast<int>(Column(to))); ++c)
      for (int r = height - 1; r > top; --r)
        if (At(c, r)) top = r;
    return (top + 1) * kCell;
  }
  float Bottom(float at) const {
    int c = static_cast<int>(Column(at));
    for (int r = 0; r < height; ++r)
      if (At(c, r)) return r * kCell;
    return height * kCell;
  }
  float Length() const { return width * kCell; }
};

// Draws every triangle under `root`; `side` looks along x (columns are z), else along z.
Mask Draw(GameObject* root, bool side) {
  struct Tri {
    Vec2 a, b, c;
  };
  std::vector<Tri> tris;
  float lo = 1e9f, hi = -1e9f, top = 0.0f;
  for (MeshRenderer* r : root->GetComponentsInChildren<MeshRenderer>(true)) {
    if (r->mesh->kind != Mesh::Kind::Triangles) continue;
    glm::mat4 m = r->transform()->localToWorldMatrix();
    const auto& v = r->mesh->vertices;
    const auto& idx = r->mesh->indices;
    auto flat = [&](uint32_t i) {
      Vec3 w(m * Vec4(v[i], 1.0f));
      return side ? Vec2(w.z, w.y) : Vec2(w.x, w.y);
    };
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
      Tri t{flat(idx[i]), flat(idx[i + 1]), flat(idx[i + 2])};
      for (Vec2 p : {t.a, t.b, t.c}) lo = std::min(lo, p.x), hi = std::max(hi, p.x), top = std::max(top, p.y);
      tris.push_back(t);
    }
  }
  Mask mask;
  mask.lo = lo;
  mask.width = static_cast<int>((hi - lo) / Mask::kCell) + 1;
  mask.height = static_cast<int>(top / Mask::kCell) + 1;
  mask.cells.assign(static_cast<size_t>(mask.width) * mask.height, 0);
  auto edge = [](Vec2 a, Vec2 b, Vec2 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); };
  for (const Tri& t : tris) {
    float area = edge(t.a, t.b, t.c);
    if (std::abs(area) < 1e-12f) continue;
    int c0 = std::max(0, static_cast<int>((std::min({t.a.x, t.b.x, t.c.x}) - lo) / Mask::kCell));
    int c1 = std::min(mask.width - 1, static_cast<int>((std::max({t.a.x, t.b.x, t.c.x}) - lo) / Mask::kCell));
    int r0 = std::max(0, static_cast<int>(std::min({t.a.y, t.b.y, t.c.y}) / Mask::kCell));
    int r1 = std::min(mask.height - 1, static_cast<int>(std::max({t.a.y, t.b.y, t.c.y}) / Mask::kCell));
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) {
        Vec2 p(lo + (c + 0.5f) * Mask::kCell, (r + 0.5f) * Mask::kCell);
        float w0 = edge(t.b, t.c, p) / area, w1 = edge(t.c, t.a, p) / area, w2 = edge(t.a, t.b, p) / area;
        if (w0 >= 0 && w1 >= 0 && w2 >= 0) mask.cells[r * mask.width + c] = 1;
      }
  }
  return mask;
}

// Shared cells over covered cells of two side views scaled to the same length (1 for one shape).
float Overlap(const Mask& a, const Mask& b) {
  const int columns = 200;
  const float sa = a.Length() / columns, sb = b.Length() / columns;
  int shared = 0, either = 0;
  for (int r = 0; r < columns; ++r)
    for (int c = 0; c < columns; ++c) {
      bool ina = a.At(static_cast<int>(c * sa / Mask::kCell), static_cast<int>(r * sa / Mask::kCell));
      bool inb = b.At(static_cast<int>(c * sb / Mask::kCell), static_cast<int>(r * sb / Mask::kCell));
      shared += ina && inb;
      either += ina || inb;
    }
  return either ? static_cast<float>(shared) / static_cast<float>(either) : 1.0f;
}

// Every catalogue car drawn side-on and front-on, with its wheels fitted.
class CarSilhouetteTest : public ::testing::Test {
 protected:
  struct Car {
    int id;
    CarBodyShape shape;
    Mask side, front;
  };

  static void SetUpTestSuite() {
    Log::SetStderr(false);
    Engine engine;
    Catalogue catalogue = Catalogue::Load(SourceDir() / "data");
    cars_ = new std::vector<Car>();
    for (int id = 0; id < static_cast<int>(catalogue.cars.size()); ++id) {
      CarBodyShape shape = CarPrefabs::BodyShape(catalogue, id);
      CarModel model = CarModelBuilder::Build(engine, "Car", shape, {0.5f, 0.5f, 0.5f, 1});
      CarModelBuilder::FitWheels(engine, model, WheelStyle::Preset(0));
      cars_->push_back({id, shape, Draw(model.root, true), Draw(model.root, false)});
      engine.DestroyImmediate(model.root);
    }
    Log::SetStderr(true);
  }
  static void TearDownTestSuite() {
    delete cars_;
    cars_ = nullptr;
  }

  static std::vector<const Car*> Family(A a) {
    std::vector<const Car*> out;
    for (const Car& c : *cars_)
      if (c.shape.archetype == a) out.push_back(&c);
    return out;
  }
  static float Height(const Car& c) { return c.side.height * Mask::kCell; }
  // The underside between the axles, where nothing but the body reaches down.
  static float Clearance(const Car& c) { return c.side.Bottom(0.0f); }

  static std::vector<Car>* cars_;
};

std::vector<CarSilhouetteTest::Car>* CarSilhouetteTest::cars_ = nullptr;

TEST_F(CarSilhouetteTest, FamiliesKeepTheirProportions) {
  auto lowest = [](const std::vector<const Car*>& cars, float (*f)(const Car&)) {
    float v = 1e9f;
    for (const Car* c : cars) v = std::min(v, f(*c));
    return v;
  };
  auto highest = [](const std::vector<const Car*>& cars, float (*f)(const Car&)) {
    float v = -1e9f;
    for (const Car* c : cars) v = std::max(v, f(*c));
    return v;
  };
  auto vans = Family(A::Van), saloons = Family(A::Sedan), supercars = Family(A::Supercar);
  auto hatches = Family(A::Hatchback), suvs = Family(A::Suv), pickups = Family(A::Pickup);
  for (auto* f : {&vans, &saloons, &supercars, &hatches, &suvs, &pickups}) ASSERT_FALSE(f->empty());

  EXPECT_GE(lowest(vans, Height), 1.25f * highest(saloons, Height)) << "a van stands well above a saloon";
  EXPECT_LE(highest(supercars, Height), 0.8f * lowest(hatches, Height)) << "a supercar sits well below a hatchback";
  EXPECT_GE(lowest(suvs, Clearance), 1.4f * highest(saloons, Clearance)) << "an SUV rides higher than a saloon";
  for (const Car* c : pickups) {
    // The bed: behind the cab, nothing reaches above six tenths of the cab.
    float rearThird = c->side.lo + c->side.Length() / 3.0f;
    EXPECT_LE(c->side.Top(c->side.lo, rearThird), 0.6f * Height(*c)) << "pick-up " << c->id;
  }
}

TEST_F(CarSilhouetteTest, CarsOfDifferentFamiliesHaveDifferentSides) {
  // One car of each family, the cheapest. Two cars of one family overlap by 0.88 to 0.99 side-on
  // (their wings, scoops and lengths differ); two families must stay below that, and on the
  // whole well below, or the families are one shape stretched.
  std::map<A, const Car*> first;
  for (const Car& c : *cars_) first.emplace(c.shape.archetype, &c);
  ASSERT_EQ(first.size(), 12u);
  float sum = 0.0f;
  int pairs = 0;
  for (auto i = first.begin(); i != first.end(); ++i)
    for (auto j = std::next(i); j != first.end(); ++j) {
      float overlap = Overlap(i->second->side, j->second->side);
      sum += overlap;
      ++pairs;
      EXPECT_LT(overlap, 0.92f) << CarBodyShape::ArchetypeName(i->first) << " and " << CarBodyShape::ArchetypeName(j->first);
    }
  EXPECT_LT(sum / pairs, 0.8f);
  // Front-on, the van's box and the supercar's low, wide wedge.
  EXPECT_LT(Overlap(first[A::Van]->front, first[A::Supercar]->front), 0.7f);
}

}  // namespace
}  // namespace pl
