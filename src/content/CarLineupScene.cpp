#include "content/CarLineupScene.h"

#include <memory>

#include "content/CarPrefabs.h"
#include "content/common/Catalogue.h"
#include "content/models/CarModelBuilder.h"
#include "content/models/WheelStyle.h"
#include "platform/engine/Engine.h"
#include "platform/engine/graphics/Camera.h"
#include "platform/engine/graphics/Material.h"
#include "platform/engine/graphics/Mesh.h"
#include "platform/engine/graphics/MeshRenderer.h"
#include "platform/engine/graphics/SkyAndFog.h"

namespace pl {
namespace {

constexpr int kColumns = 10;
constexpr float kSpacingX = 4.5f, kSpacingZ = 8.0f;

}  // namespace

void CarLineupScene::Build(Engine& engine) {
  auto catalogue = engine.resources().Load<Catalogue>("Content/Catalogue");
  auto* sky = engine.CreateObject("Sky")->AddComponent<SkyAndFog>();
  sky->clouds = 0.3f;
  sky->fogStart = 500.0f;
  sky->fogEnd = 2000.0f;

  GameObject* floor = engine.CreateObject("Floor");
  auto* fr = floor->AddComponent<MeshRenderer>();
  fr->mesh = Mesh::Primitive(Mesh::Kind::Plane);
  auto floorPaint = std::make_shared<Material>("LineupFloor", Color{0.62f, 0.63f, 0.65f, 1});
  floorPaint->smoothness = 0.3f;
  fr->sharedMaterials = {floorPaint};
  floor->transform()->localScale = {300.0f, 1.0f, 300.0f};

  GameObject* sun = engine.CreateObject("Directional Light");
  auto* light = sun->AddComponent<Light>();
  light->shadows = true;
  sun->transform()->SetLocalEulerAngles({55, -35, 0});

  const int count = catalogue ? static_cast<int>(catalogue->cars.size()) : 0;
  const int rows = (count + kColumns - 1) / kColumns;
  WheelStyle wheels = catalogue && !catalogue->wheels.empty() ? WheelStyle::FromJson(catalogue->wheels[0].style) : WheelStyle{};
  GameObject* cars = engine.CreateObject("Cars");
  for (int id = 0; id < count; ++id) {
    int col = id % kColumns, row = id / kColumns;
    CarModel car = CarModelBuilder::Build(engine, CarPrefabs::CarPrefabName(*catalogue, id), CarPrefabs::BodyShape(*catalogue, id),
                                          catalogue->cars[id].color, cars->transform());
    CarModelBuilder::FitWheels(engine, car, wheels);
    car.root->transform()->localPosition = {((kColumns - 1) * 0.5f - col) * kSpacingX, 0.0f,
                                            (row - (rows - 1) * 0.5f) * kSpacingZ};
    car.root->transform()->localRotation = glm::angleAxis(glm::radians(-38.0f), Vec3(0, 1, 0));
  }

  // Looking down on the rows from the front; each car is turned to show its nose, left side and roof.
  GameObject* cameraObject = engine.CreateObject("Main Camera");
  cameraObject->tag = "MainCamera";
  auto* camera = cameraObject->AddComponent<Camera>();
  camera->orthographic = true;
  camera->orthographicSize = 13.4f;
  camera->nearClipPlane = 1.0f;
  camera->farClipPlane = 400.0f;
  Vec3 target{0.0f, 0.5f, 0.0f};
  Vec3 from = target + glm::normalize(Vec3(0.0f, 0.75f, 1.0f)) * 120.0f;
  cameraObject->transform()->localPosition = from;
  cameraObject->transform()->LookAt(target);
}

}  // namespace pl
