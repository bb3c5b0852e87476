#include "content/MapScene.h"

#include <memory>

#include "content/common/UiKit.h"
#include "platform/engine/Engine.h"
#include "platform/engine/graphics/Camera.h"
#include "platform/engine/graphics/Material.h"
#include "platform/engine/graphics/Mesh.h"
#include "platform/engine/graphics/MeshRenderer.h"
#include "shell/loading/LoadingNext.h"

namespace pl {
namespace {

GameObject* Surface(Engine& e, const char* name, std::shared_ptr<Mesh> mesh, Color color) {
  GameObject* go = e.CreateObject(name);
  auto* renderer = go->AddComponent<MeshRenderer>();
  renderer->mesh = std::move(mesh);
  renderer->sharedMaterials = {std::make_shared<Material>(name, color)};
  return go;
}

std::shared_ptr<Mesh> RoadLoop() {
  auto road = Mesh::Primitive(Mesh::Kind::Ribbon);
  road->width = 12.0f;
  // Four corners at x = -80 and 80, z = -60 and 60, with the first repeated to close the loop. The
  // height of 0.02 lifts the road off the ground plane, as two surfaces at one height would
  // flicker.
  road->vertices = {{-80, 0.02f, -60}, {80, 0.02f, -60}, {80, 0.02f, 60}, {-80, 0.02f, 60}, {-80, 0.02f, -60}};
  return road;
}

}  // namespace

void MapScene::Build(Engine& e, const std::string& title, Color ground) {
  GameObject* floor = Surface(e, "Ground", Mesh::Primitive(Mesh::Kind::Plane), ground);
  floor->transform()->localScale = {400, 1, 400};
  Surface(e, "Road", RoadLoop(), {0.16f, 0.16f, 0.18f, 1});

  GameObject* spawn = e.CreateObject("SpawnPoint");
  // The middle of the road side from x = -80 to 80 at z = -60. The 90 degree yaw turns the z axis
  // along x, down that side, so change this together with the road.
  spawn->transform()->localPosition = {0, 0.5f, -60};
  spawn->transform()->SetLocalEulerAngles({0, 90, 0});

  GameObject* light = e.CreateObject("Directional Light");
  light->AddComponent<Light>();
  light->transform()->SetLocalEulerAngles({50, -30, 0});

  GameObject* camera = e.CreateObject("Main Camera");
  camera->tag = "MainCamera";
  camera->AddComponent<Camera>();
  camera->transform()->localPosition = {-20, 14, -80};
  camera->transform()->LookAt({0, 0, -60});

  GameObject* loader = e.CreateObject("LoadingNext");
  loader->AddComponent<LoadingNext>();

  Transform* canvas = UiKit::AddCanvas(e, "Canvas")->transform();
  UiKit::AddLabel(e, "MapTitle", canvas, {0.5f, 1.0f}, {0, -44}, {600, 56}, title, 32);
  UiKit::AddButton(e, "GarageButton", canvas, {0.0f, 1.0f}, {110, -50}, {180, 64}, "GARAGE", loader, "LoadScene",
                   "Garage");
  UiKit::AddEventSystem(e);
}

}  // namespace pl
