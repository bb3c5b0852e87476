#include "content/CarPrefabs.h"

#include <algorithm>
#include <array>
#include <memory>

#include "garage/CarCustomization.h"
#include "garage/CarPriceAndStats.h"
#include "garage/ObjectColor.h"
#include "garage/WheelsGarageController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/graphics/Material.h"
#include "platform/engine/graphics/Mesh.h"
#include "platform/engine/graphics/MeshRenderer.h"

#include "content/models/CarBodyShape.h"
#include "content/models/CarModelBuilder.h"
#include "content/models/WheelModelBuilder.h"
#include "content/models/WheelStyle.h"

namespace pl {
namespace {

// The count includes the entry itself, so 1 means the name is unique. If entries 2 and 5 are both
// "Coupe", they become "Coupe_2" and "Coupe_5": the first gets a suffix too. `id` must be a valid
// index, as it is not checked.
template <typename Entry>
std::string UniqueName(const std::vector<Entry>& entries, int id) {
  const std::string& name = entries[id].name;
  int sharing = static_cast<int>(std::count_if(entries.begin(), entries.end(), [&](const Entry& s) { return s.name == name; }));
  return sharing > 1 ? name + "_" + std::to_string(id) : name;
}


// The family an entry names, without the warnings FromJson gives for its other numbers.
CarBodyShape::Archetype FamilyOf(const CarEntry& entry) {
  CarBodyShape::Archetype a = CarBodyShape::Archetype::Sedan;
  if (entry.body.is_object())
    if (auto it = entry.body.find("archetype"); it != entry.body.end() && it->is_string())
      CarBodyShape::ParseArchetype(it->get<std::string>(), &a);
  return a;
}

GameObject* BuildCar(Engine& e, const std::string& name, const CarEntry& entry, const CarBodyShape& shape,
                     const WheelEntry* wheels) {
  CarModel model = CarModelBuilder::Build(e, name, shape, entry.color);
  if (wheels) CarModelBuilder::FitWheels(e, model, WheelStyle::FromJson(wheels->style));
  if (model.body) model.body->AddComponent<ObjectColor>()->material = model.paint;
  auto* fitted = model.root->AddComponent<WheelsGarageController>();
  fitted->fitting.size = model.wheelSize;
  fitted->fitting.reshape = [sidewall = model.sidewall](const std::array<Ref<GameObject>, 4>& wheels) {
    std::shared_ptr<Mesh> fitted;
    for (const Ref<GameObject>& w : wheels)
      if (GameObject* go = w.get()) fitted = WheelModelBuilder::FitProfile(*go, sidewall, fitted);
  };
  for (int i = 0; i < 4; ++i)
    if (Transform* mount = model.wheelMounts[i]; mount && mount->childCount() > 0)
      fitted->fitting.fitted[i] = mount->GetChild(0)->gameObject();
  return model.root;
}

GameObject* BuildWheel(Engine& e, const std::string& name, const WheelEntry& entry) {
  return WheelModelBuilder::Build(e, name, WheelStyle::FromJson(entry.style));
}


}  // namespace

std::string CarPrefabs::CarPrefabName(const Catalogue& catalogue, int carId) {
  return UniqueName(catalogue.cars, carId);
}

std::string CarPrefabs::WheelPrefabName(const Catalogue& catalogue, int wheelSetId) {
  return UniqueName(catalogue.wheels, wheelSetId);
}

CarBodyShape CarPrefabs::BodyShape(const Catalogue& catalogue, int carId) {
  const std::vector<CarEntry>& cars = catalogue.cars;
  CarBodyShape shape = CarBodyShape::FromJson(cars[carId].body);
  if (cars[carId].body.is_object() && cars[carId].body.contains("grade")) return shape;
  int family = 0, cheaper = 0;
  for (const CarEntry& other : cars) {
    if (FamilyOf(other) != shape.archetype) continue;
    ++family;
    if (other.price < cars[carId].price) ++cheaper;
  }
  shape.grade = family > 1 ? static_cast<float>(cheaper) / static_cast<float>(family - 1) : 0.0f;
  return shape;
}

void CarPrefabs::Register(Engine& engine, const Catalogue& catalogue) {
  auto shared = std::make_shared<Catalogue>(catalogue);
  for (int id = 0; id < static_cast<int>(catalogue.wheels.size()); ++id) {
    std::string name = WheelPrefabName(catalogue, id);
    engine.RegisterPrefab(name, [shared, id, name](Engine& e) { return BuildWheel(e, name, shared->wheels[id]); });
    engine.resources().Add<Prefab>("wheels", name, std::make_shared<Prefab>(Prefab{name}));
  }
  for (int id = 0; id < static_cast<int>(catalogue.cars.size()); ++id) {
    std::string name = CarPrefabName(catalogue, id);
    engine.RegisterPrefab(name, [shared, id, name](Engine& e) {
      const CarEntry& entry = shared->cars[id];
      GameObject* car = BuildCar(e, name, entry, BodyShape(*shared, id), shared->wheels.empty() ? nullptr : &shared->wheels[0]);
      car->tag = "CarInstance";
      car->AddComponent<CarCustomization>();
      auto* stats = car->AddComponent<CarPriceAndStats>();
      stats->price = entry.price;
      stats->top_speed = entry.top_speed;
      stats->whp = entry.whp;
      stats->displayName = entry.name;
      stats->bodyFamily = CarBodyShape::FamilyLabel(CarBodyShape::FromJson(entry.body).archetype);
      return car;
    });
    engine.resources().Add<Prefab>("cars", name, std::make_shared<Prefab>(Prefab{name}));
  }
}

}  // namespace pl
