// The cars as the garage builds them: for each body family, the heaviest catalogue car's
// triangles and draw calls (as the renderer draws each part: one draw for a mesh's solid
// material slots together, one for its see-through ones, and one for neighbours that look the
// same, such as the four wheels; wheel set 0 fitted), and the time to
// build one car's model beside the time to build its four wheels alone. No window: counts come
// from the meshes and materials, not the renderer; depth and shadow passes are left out.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "content/CarPrefabs.h"
#include "content/common/Catalogue.h"
#include "content/models/CarModelBuilder.h"
#include "content/models/WheelModelBuilder.h"
#include "content/models/WheelStyle.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/graphics/MeshRenderer.h"
#include "support/Figures.h"

namespace {

std::filesystem::path DataDir() {
  const char* source = std::getenv("PITLANE_SOURCE_DIR");
  return std::filesystem::path(source && *source ? source : PITLANE_SOURCE_DIR_BUILT) / "data";
}

struct Counts {
  size_t triangles = 0, bodyCalls = 0, wheelCalls = 0;
};

// A renderer's draws in the lit passes: a mesh with material slots draws its solid slots at
// once and its see-through ones at once; a mesh without draws its first solid material and
// each see-through one.
size_t Draws(const pl::MeshRenderer& r) {
  bool slotted = !r.mesh->slots.empty();
  size_t solid = 0, clear = 0;
  for (const auto& m : r.sharedMaterials) {
    if (!m) continue;
    (m->color().a < 0.995f ? clear : solid) += 1;
  }
  if (slotted) return (solid > 0 ? 1 : 0) + (clear > 0 ? 1 : 0);
  return (solid > 0 ? 1 : 0) + clear;
}

// The renderer draws neighbours with the same mesh and materials of the same values in one
// call (a car's four wheels): whether `r` joins the draw of the one before it.
bool DrawnWith(const pl::MeshRenderer& r, const pl::MeshRenderer* before) {
  if (!before || before->mesh != r.mesh || before->sharedMaterials.size() != r.sharedMaterials.size()) return false;
  for (size_t i = 0; i < r.sharedMaterials.size(); ++i) {
    const pl::Material *x = before->sharedMaterials[i].get(), *y = r.sharedMaterials[i].get();
    if (x == y) continue;
    if (!x || !y || x->colors != y->colors || x->metallic != y->metallic || x->smoothness != y->smoothness ||
        x->emissive != y->emissive || x->clearCoat != y->clearCoat || x->mainTexture != y->mainTexture)
      return false;
  }
  return true;
}

Counts Count(pl::GameObject* car) {
  Counts c;
  const pl::MeshRenderer* before = nullptr;
  for (pl::MeshRenderer* r : car->GetComponentsInChildren<pl::MeshRenderer>(true)) {
    c.triangles += r->mesh->indices.size() / 3;
    bool wheel = false;
    for (pl::Transform* t = r->transform(); t; t = t->parent())
      if (t->gameObject()->name == "Wheel Models") wheel = true;
    if (!DrawnWith(*r, before)) (wheel ? c.wheelCalls : c.bodyCalls) += Draws(*r);
    before = r;
  }
  return c;
}

const pl::Catalogue& Cars() {
  static const pl::Catalogue catalogue = pl::Catalogue::Load(DataDir());
  return catalogue;
}

void PerFamily(benchmark::State& state) {
  pl::Log::SetStderr(false);
  pl::Engine engine;
  const pl::Catalogue& catalogue = Cars();
  pl::WheelStyle wheels = pl::WheelStyle::FromJson(catalogue.wheels.at(0).style);
  std::map<std::string, Counts> heaviest;
  for (auto _ : state) {
    for (int id = 0; id < static_cast<int>(catalogue.cars.size()); ++id) {
      pl::CarBodyShape shape = pl::CarPrefabs::BodyShape(catalogue, id);
      pl::CarModel model = pl::CarModelBuilder::Build(engine, "Car", shape, catalogue.cars[id].color);
      pl::CarModelBuilder::FitWheels(engine, model, wheels);
      Counts c = Count(model.root);
      Counts& worst = heaviest[pl::CarBodyShape::FamilyLabel(shape.archetype)];
      if (c.triangles > worst.triangles) worst = c;
      engine.DestroyImmediate(model.root);
    }
  }
  size_t most = 0;
  for (const auto& [family, c] : heaviest) {
    most = std::max(most, c.triangles);
    pl::bench::Report({.benchmark = "models_bench", .measure = "triangles: " + family, .value = double(c.triangles),
                       .unit = "triangles", .goal = pl::bench::Goal::ValueAtMost(10000)});
    pl::bench::Report({.benchmark = "models_bench", .measure = "draw calls: " + family,
                       .value = double(c.bodyCalls + c.wheelCalls), .unit = "calls",
                       .goal = pl::bench::Goal::ValueAtMost(6),
                       .configuration = std::to_string(c.bodyCalls) + " for the body, " + std::to_string(c.wheelCalls) +
                                        " for the wheels"});
  }
  state.counters["most triangles"] = double(most);
}
BENCHMARK(PerFamily)->Iterations(1)->Unit(benchmark::kMillisecond);

// One car (the dearest, the most kit) against its four wheels alone. An engine keeps the meshes
// of the bodies it built last, so each car is built in an engine of its own, as the garage
// builds a car it has not shown yet; only the build is timed.
void BuildOne(benchmark::State& state) {
  pl::Log::SetStderr(false);
  const pl::Catalogue& catalogue = Cars();
  const int id = static_cast<int>(catalogue.cars.size()) - 1;
  pl::CarBodyShape shape = pl::CarPrefabs::BodyShape(catalogue, id);
  pl::WheelStyle wheels = pl::WheelStyle::FromJson(catalogue.wheels.at(0).style);
  auto time = [&](bool body) {
    std::chrono::steady_clock::duration spent{};
    const int rounds = 20;
    for (int k = 0; k < rounds; ++k) {
      pl::Engine engine;
      auto start = std::chrono::steady_clock::now();
      if (body) {
        pl::CarModel model = pl::CarModelBuilder::Build(engine, "Car", shape, catalogue.cars[id].color);
        pl::CarModelBuilder::FitWheels(engine, model, wheels);
        engine.DestroyImmediate(model.root);
      } else {
        for (int w = 0; w < 4; ++w) engine.DestroyImmediate(pl::WheelModelBuilder::Build(engine, "Wheel", wheels));
      }
      spent += std::chrono::steady_clock::now() - start;
    }
    return std::chrono::duration<double, std::milli>(spent).count() / rounds;
  };
  double car = 0, four = 0;
  for (auto _ : state) {
    car = time(true);
    four = time(false);
  }
  pl::bench::Report({.benchmark = "models_bench", .measure = "build one car with its wheels", .value = car,
                     .unit = "ms", .baseline = four, .baselineName = "its four wheels alone"});
}
BENCHMARK(BuildOne)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
