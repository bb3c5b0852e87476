#include "content/CarPrefabs.h"

#include <algorithm>
#include <array>
#include <memory>

#include "garage/CarCustomization.h"
#include "garage/CarPriceAndStats.h"
#include "garage/ObjectColor.h"
#include "garage/WheelsGarageController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/Mesh.h"
#include "platform/engine/render/MeshRenderer.h"

#if PITLANE_CONTENT_MODELS
#include "content/models/CarBodyShape.h"
#include "content/models/CarModelBuilder.h"
#include "content/models/WheelModelBuilder.h"
#include "content/models/WheelStyle.h"
#endif

namespace pl {
namespace {

template <typename Entry>
std::string UniqueName(const std::vector<Entry>& entries, int id) {
  const std::string& name = entries[id].name;
  int sharing = static_cast<int>(std::count_if(entries.begin(), entries.end(), [&](const Entry& s) { return s.name == name; }));
  return sharing > 1 ? name + "_" + std::to_string(id) : name;
}

#if PITLANE_CONTENT_MODELS

GameObject* BuildCar(Engine& e, const std::string& name, const CarEntry& entry, const WheelEntry* wheels) {
  CarBodyShape shape = CarBodyShape::FromJson(entry.body);
  CarModel model = CarModelBuilder::Build(e, name, shape, entry.color);
  if (wheels) CarModelBuilder::FitWheels(e, model, WheelStyle::FromJson(wheels->style));
  if (model.body) model.body->AddComponent<ObjectColor>()->material = model.paint;
  auto* fitted = model.root->AddComponent<WheelsGarageController>();
  fitted->m_WheelSize = model.wheelSize;
  Ref<GameObject>* slots[] = {&fitted->FL, &fitted->FR, &fitted->RL, &fitted->RR};
  for (int i = 0; i < 4; ++i)
    if (Transform* mount = model.wheelMounts[i]; mount && mount->childCount() > 0) *slots[i] = mount->GetChild(0)->gameObject();
  return model.root;
}

GameObject* BuildWheel(Engine& e, const std::string& name, const WheelEntry& entry) {
  return WheelModelBuilder::Build(e, name, WheelStyle::FromJson(entry.style));
}

#else

constexpr std::array<const char*, 4> kMounts = {"FL", "FR", "RL", "RR"};

GameObject* MeshObject(Engine& e, const std::string& name, Transform* parent, Mesh::Kind kind,
                       std::shared_ptr<Material> material) {
  GameObject* go = e.CreateObject(name, parent);
  auto* renderer = go->AddComponent<MeshRenderer>();
  renderer->mesh = Mesh::Primitive(kind);
  renderer->sharedMaterials = {std::move(material)};
  return go;
}

float BodyNumber(const CarEntry& entry, const char* field, float fallback) {
  auto it = entry.body.find(field);
  return it != entry.body.end() && it->is_number() ? it->get<float>() : fallback;
}

// A diameter-1 wheel, axle along x, for builds without the model builders.
GameObject* BuildWheel(Engine& e, const std::string& name, const WheelEntry& entry) {
  GameObject* root = e.CreateObject(name);
  GameObject* tyre = MeshObject(e, "Tyre", root->transform(), Mesh::Kind::Cylinder,
                                std::make_shared<Material>("Tyre", Color(0.07f, 0.07f, 0.08f, 1)));
  tyre->transform()->localRotation = EulerToQuat({0, 0, 90});
  tyre->transform()->localScale = {1.0f, 0.3f, 1.0f};
  GameObject* rim = MeshObject(e, "Rim", root->transform(), Mesh::Kind::Cylinder,
                               std::make_shared<Material>("Rim", entry.color));
  rim->transform()->localRotation = EulerToQuat({0, 0, 90});
  rim->transform()->localScale = {0.68f, 0.32f, 0.68f};
  return root;
}

// A box body on four mounts, for builds without the model builders.
GameObject* BuildCar(Engine& e, const std::string& name, const CarEntry& entry, const WheelEntry* wheels) {
  float length = BodyNumber(entry, "length", 4.5f);
  float width = BodyNumber(entry, "width", 1.8f);
  float height = BodyNumber(entry, "height", 1.4f);
  float wheelBase = BodyNumber(entry, "wheelBase", 2.7f);
  float wheelRadius = BodyNumber(entry, "wheelRadius", 0.33f);

  GameObject* root = e.CreateObject(name);
  GameObject* body = MeshObject(e, "Body", root->transform(), Mesh::Kind::Box,
                                std::make_shared<Material>("CarPaint", entry.color));
  body->tag = "ColorBody";
  float bodyHeight = (height - wheelRadius) * 0.6f;
  body->transform()->localPosition = {0, wheelRadius + bodyHeight * 0.5f, 0};
  body->transform()->localScale = {width, bodyHeight, length};
  GameObject* cabin = MeshObject(e, "Cabin", body->transform(), Mesh::Kind::Box,
                                 std::make_shared<Material>("Glass", Color(0.1f, 0.12f, 0.15f, 1)));
  cabin->transform()->localPosition = {0, 0.8f, -0.05f};
  cabin->transform()->localScale = {0.85f, 0.6f, 0.5f};

  body->AddComponent<ObjectColor>();
  auto* fitted = root->AddComponent<WheelsGarageController>();
  fitted->m_WheelSize = wheelRadius * 2.0f;
  Ref<GameObject>* slots[] = {&fitted->FL, &fitted->FR, &fitted->RL, &fitted->RR};
  int slot = 0;
  GameObject* mounts = e.CreateObject("Wheel Models", root->transform());
  for (const char* mount : kMounts) {
    GameObject* m = e.CreateObject(mount, mounts->transform());
    bool left = mount[1] == 'L';
    bool front = mount[0] == 'F';
    m->transform()->localPosition = {(left ? -1.0f : 1.0f) * (width * 0.5f - 0.12f), wheelRadius,
                                     (front ? 0.5f : -0.5f) * wheelBase};
    if (!wheels) continue;
    GameObject* wheel = BuildWheel(e, wheels->name, *wheels);
    wheel->transform()->SetParent(m->transform(), false);
    wheel->transform()->localScale = Vec3(wheelRadius * 2.0f);
    if (!left) wheel->transform()->localRotation = EulerToQuat({0, 180, 0});
    *slots[slot++] = wheel;
  }
  return root;
}

#endif

}  // namespace

std::string CarPrefabs::CarPrefabName(const Catalogue& catalogue, int carId) {
  return UniqueName(catalogue.cars, carId);
}

std::string CarPrefabs::WheelPrefabName(const Catalogue& catalogue, int wheelSetId) {
  return UniqueName(catalogue.wheels, wheelSetId);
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
      GameObject* car = BuildCar(e, name, entry, shared->wheels.empty() ? nullptr : &shared->wheels[0]);
      car->tag = "CarInstance";
      car->AddComponent<CarCustomization>();
      auto* stats = car->AddComponent<CarPriceAndStats>();
      stats->price = entry.price;
      stats->top_speed = entry.top_speed;
      stats->whp = entry.whp;
      return car;
    });
    engine.resources().Add<Prefab>("cars", name, std::make_shared<Prefab>(Prefab{name}));
  }
}

}  // namespace pl
