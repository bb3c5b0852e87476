#include "content/tracks/DrivingCars.h"

#include <memory>
#include <string>

#include "content/common/Catalogue.h"
#include "car/CarCustomizationMap.h"
#include "car/CarEffects.h"
#include "car/CarSound.h"
#include "car/Odometer.h"
#include "car/WheelMapController.h"
#include "content/models/CarBodyShape.h"
#include "content/models/CarModelBuilder.h"
#include "garage/WheelsGarageController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/graphics/Material.h"
#include "platform/engine/graphics/MeshRenderer.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/VehicleBuilder.h"

namespace pl {
namespace {

constexpr const char* kBaseSetup = "BaseSetup";
constexpr const char* kMounts[4] = {"FL", "FR", "RL", "RR"};

std::shared_ptr<Catalogue> CatalogueOf(Engine& e) { return e.resources().Load<Catalogue>(kCatalogueResource); }

// The player's stored paint, installed wheel set and tuning stages, applied when the car starts.
void AddMapCarAppearance(GameObject* car, const DrivingCars::Body& body) {
  car->AddComponent<CarCustomizationMap>();
  auto* wheels = car->AddComponent<WheelMapController>();
  wheels->fitting.size = body.wheelSize;
  wheels->fitting.reshape = body.reshapeWheels;
  for (int i = 0; i < 4; ++i)
    if (body.wheels[i]) wheels->fitting.fitted[i] = body.wheels[i]->gameObject();
}

}  // namespace

bool DrivingCars::Register(Engine& engine, const VehicleSetup& base) {
  auto catalogue = CatalogueOf(engine);
  if (!catalogue) {
    Log::Error("No car catalogue for the driving cars; load the content before the tracks");
    return false;
  }
  engine.resources().Add<VehicleSetup>(kCollection, kBaseSetup, std::make_shared<VehicleSetup>(base));
  auto garage = engine.resources().LoadAll<Prefab>("cars");
  for (int id = 0; id < static_cast<int>(catalogue->cars.size()); ++id) {
    std::string name = (id < static_cast<int>(garage.size()) ? garage[id]->name : catalogue->cars[id].name) + "_Drive";
    engine.RegisterPrefab(name, [id, name](Engine& e) -> GameObject* {
      std::optional<Body> body = MakeBody(e, id);
      if (!body) return nullptr;
      CarController* car = VehicleBuilder::Build(e, name, body->setup);
      std::array<Transform*, 4> mounts{};
      for (int i = 0; i < 4; ++i) mounts[i] = car->wheelModels[i].get();
      Mount(e, *body, car->transform(), mounts);
      AddMapCarAppearance(car->gameObject(), *body);
      AddSound(e, car->gameObject(), id);
      auto* effects = car->gameObject()->AddComponent<CarEffects>();
      effects->exhaust = {0.35f, body->setup.wheelRadius * 0.9f, -body->setup.bodySize.z * 0.5f / 0.94f};
      // Counts only while the player drives this copy, never as a computer or online car.
      car->gameObject()->AddComponent<Odometer>();
      return car->gameObject();
    });
    engine.resources().Add<Prefab>(kCollection, name, std::make_shared<Prefab>(Prefab{name}));
  }
  return true;
}

void DrivingCars::AddSound(Engine& engine, GameObject* car, int carId) {
  auto catalogue = CatalogueOf(engine);
  auto* sound = car->AddComponent<CarSound>();
  sound->variant = carId;
  // An unknown id or an entry without a text "archetype" leaves `kind` at its default; the car
  // still gets its CarSound and variant.
  if (catalogue && carId >= 0 && carId < static_cast<int>(catalogue->cars.size())) {
    const auto& body = catalogue->cars[carId].body;
    auto kind = body.find("archetype");
    if (kind != body.end() && kind->is_string()) sound->kind = kind->get<std::string>();
  }
}

std::vector<Prefab> DrivingCars::Templates(Engine& engine) {
  std::vector<Prefab> out;
  // The collection also holds the base set-up, so the load asks for Prefab to get just the
  // templates. The caller receives copies.
  for (const auto& p : engine.resources().LoadAll<Prefab>(kCollection)) out.push_back(*p);
  return out;
}

std::optional<DrivingCars::Body> DrivingCars::MakeBody(Engine& engine, int carId) {
  auto catalogue = CatalogueOf(engine);
  auto base = engine.resources().Load<VehicleSetup>(std::string(kCollection) + "/" + kBaseSetup);
  if (!catalogue || !base || carId < 0 || carId >= static_cast<int>(catalogue->cars.size())) return std::nullopt;
  const CarEntry& entry = catalogue->cars[carId];
  std::string error;
  std::optional<VehicleSetup> setup = VehicleSetup::FromJson(entry.setup, *base, &error);
  if (!setup) {
    Log::Error("Car " + std::to_string(carId) + " drives with the base set-up: " + error);
    setup = *base;
  }

  Body body;
  auto garage = engine.resources().LoadAll<Prefab>("cars");
  if (carId < static_cast<int>(garage.size())) body.model = engine.Instantiate(garage[carId]->name);
  body.wheelSize = setup->wheelRadius * 2.0f;
  if (body.model)
    if (auto* shown = body.model->GetComponent<WheelsGarageController>()) {
      body.wheelSize = shown->fitting.size;
      body.reshapeWheels = shown->fitting.reshape;
    }
  const CarBodyShape shape = CarBodyShape::FromJson(entry.body);
  const float track = CarModelBuilder::TrackHalfWidth(shape);
  // Wheel collider mounts sit half the suspension travel above the model's wheel centres, so
  // the model stands on its tyres when the springs settle.
  for (int i = 0; i < 4; ++i) {
    bool left = kMounts[i][1] == 'L', front = kMounts[i][0] == 'F';
    Vec3 centre(left ? -track : track, setup->wheelRadius, (front ? 0.5f : -0.5f) * shape.wheelBase);
    if (body.model)
      if (Transform* m = body.model->transform()->Find(std::string("Wheel Models/") + kMounts[i])) {
        centre = m->localPosition;
        body.mountScale = m->localScale;
        if (m->childCount() > 0) body.wheels[i] = m->GetChild(0);
      }
    setup->wheelMounts[i] = centre + Vec3(0, setup->suspensionDistance * 0.5f, 0);
  }
  // The box follows the body: a van's is taller than a saloon's, a supercar's lower.
  CarModelBuilder::Collider box = CarModelBuilder::ColliderBox(shape);
  setup->bodySize = box.size;
  setup->bodyCenter = box.centre;
  body.setup = *setup;
  return body;
}

void DrivingCars::Mount(Engine& engine, const Body& body, Transform* root, const std::array<Transform*, 4>& mounts) {
  if (!body.model) return;
  GameObject* model = body.model;
  model->name = "Model";
  model->tag = "Untagged";
  // The garage car's behaviours (price, garage paint and wheel shop) belong to the garage.
  for (Behaviour* garageSide : model->GetComponents<Behaviour>()) engine.Destroy(garageSide);
  model->transform()->SetParent(root, false);
  model->transform()->localPosition = Vec3(0.0f);
  model->transform()->localRotation = Quat(1, 0, 0, 0);
  for (int i = 0; i < 4; ++i)
    if (mounts[i]) {
      // The controller turns the mounts but leaves their scale: the tyres keep the family's width.
      mounts[i]->localScale = body.mountScale;
      if (body.wheels[i]) body.wheels[i]->SetParent(mounts[i], false);
    }
  if (Transform* own = model->transform()->Find("Wheel Models")) engine.Destroy(own->gameObject());
}

}  // namespace pl

namespace pl {

GameObject* DrivingCars::GhostModel(Engine& engine, int carId, const std::string& name) {
  auto garage = engine.resources().LoadAll<Prefab>("cars");
  if (carId < 0 || carId >= static_cast<int>(garage.size())) return nullptr;
  GameObject* ghost = engine.Instantiate(garage[carId]->name);
  if (!ghost) return nullptr;
  ghost->name = name;
  ghost->tag = "Untagged";
  std::vector<GameObject*> parts{ghost};
  ghost->CollectInChildren(parts, true);
  for (GameObject* part : parts) {
    // Dropping the tag keeps code that searches for "ColorBody" from picking up the ghost as a
    // paintable body.
    if (part->tag == "ColorBody") part->tag = "Untagged";
    for (Behaviour* garageSide : part->GetComponents<Behaviour>()) engine.DestroyImmediate(garageSide);
    for (MeshRenderer* r : part->GetComponents<MeshRenderer>()) {
      r->castShadows = false;
      for (auto& m : r->sharedMaterials) {
        if (!m) continue;
        // Materials are shared, so each is copied before it is changed; fading the original would
        // also fade other cars that use it. `m` is a reference, so the assignment below puts the
        // copy into this renderer.
        auto faded = std::make_shared<Material>(*m);
        // Each channel is halved and lifted, most of all blue: pure red (1, 0, 0) becomes (0.85,
        // 0.4, 0.5) and white becomes (0.85, 0.9, 1). Inputs from 0 to 1 therefore stay in that
        // range.
        Color c = faded->color();
        // A pale, see-through copy of the car's own colours.
        faded->SetColor({c.r * 0.5f + 0.35f, c.g * 0.5f + 0.4f, c.b * 0.5f + 0.5f, 0.35f});
        faded->emissive = false;
        m = std::move(faded);
      }
    }
  }
  return ghost;
}

}  // namespace pl
