#include "render/scene/RenderTestCars.h"

#include <vector>

namespace pl {
namespace {

std::vector<RenderTestCars::Car> Make() {
  using A = CarBodyShape::Archetype;
  struct Row {
    A archetype;
    Color paint;
    int rim;
    Color rimColor;
  };
  const Row rows[] = {
      {A::Supercar, {0.78f, 0.06f, 0.05f, 1}, 6, {0.12f, 0.12f, 0.13f, 1}},
      {A::Coupe, {0.05f, 0.22f, 0.62f, 1}, 2, {0.8f, 0.8f, 0.82f, 1}},
      {A::Sedan, {0.85f, 0.85f, 0.87f, 1}, 0, {0.55f, 0.56f, 0.6f, 1}},
      {A::Hatchback, {0.98f, 0.72f, 0.05f, 1}, 4, {0.1f, 0.1f, 0.1f, 1}},
      {A::Suv, {0.12f, 0.3f, 0.18f, 1}, 16, {0.3f, 0.3f, 0.32f, 1}},
      {A::Pickup, {0.6f, 0.2f, 0.05f, 1}, 22, {0.85f, 0.85f, 0.88f, 1}},
      {A::Roadster, {0.08f, 0.5f, 0.55f, 1}, 13, {0.82f, 0.7f, 0.4f, 1}},
      {A::Muscle, {0.1f, 0.1f, 0.12f, 1}, 9, {0.85f, 0.85f, 0.88f, 1}},
      {A::Wagon, {0.4f, 0.42f, 0.46f, 1}, 11, {0.2f, 0.2f, 0.22f, 1}},
      {A::Van, {0.92f, 0.93f, 0.95f, 1}, 24, {0.6f, 0.6f, 0.62f, 1}},
  };
  std::vector<RenderTestCars::Car> cars;
  for (const Row& r : rows) cars.push_back({CarBodyShape::ForArchetype(r.archetype), r.paint, WheelStyle::Preset(r.rim, r.rimColor)});
  return cars;
}

// Constant data, made once.
const std::vector<RenderTestCars::Car>& All() {
  static const std::vector<RenderTestCars::Car> cars = Make();
  return cars;
}

}  // namespace

int RenderTestCars::Count() { return static_cast<int>(All().size()); }

const RenderTestCars::Car& RenderTestCars::Get(int index) { return All()[static_cast<size_t>(index) % All().size()]; }

}  // namespace pl
