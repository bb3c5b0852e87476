#include "content/tracks/TrackScenery.h"

#include <cmath>
#include <memory>
#include <string>

#include "content/tracks/RaceLayers.h"
#include "content/tracks/TrackLayout.h"
#include "platform/engine/Engine.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/Mesh.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PlaneCollider.h"
#include "platform/vehicle/WaypointsContainer.h"

namespace pl {
namespace {

constexpr float kGateDepth = 4.0f;  // along the road: a car at speed is inside for several steps
constexpr float kGateHeight = 5.0f;

GameObject* Shape(Engine& e, const std::string& name, Transform* parent, std::shared_ptr<Mesh> mesh,
                  const std::shared_ptr<Material>& material) {
  GameObject* go = e.CreateObject(name, parent);
  auto* renderer = go->AddComponent<MeshRenderer>();
  renderer->mesh = std::move(mesh);
  renderer->sharedMaterials = {material};
  return go;
}

float HeadingOf(Vec3 direction) { return glm::degrees(std::atan2(direction.x, direction.z)); }

}  // namespace

void TrackScenery::Build(Engine& e, const TrackLayout& t) {
  RaceLayers::Install(e);

  GameObject* light = e.CreateObject("Directional Light");
  light->AddComponent<Light>();
  light->transform()->SetLocalEulerAngles({50, -30, 0});

  Vec3 centre(0.0f);
  for (Vec3 p : t.centerline) centre += p;
  centre /= static_cast<float>(t.centerline.size());
  GameObject* ground = Shape(e, "Ground", nullptr, Mesh::Primitive(Mesh::Kind::Plane),
                             std::make_shared<Material>("Ground", t.groundColor));
  ground->transform()->localPosition = {centre.x, 0, centre.z};
  ground->transform()->localScale = {900, 1, 900};
  ground->AddComponent<PlaneCollider>();

  auto road = Mesh::Primitive(Mesh::Kind::Ribbon);
  road->width = t.roadWidth;
  for (Vec3 p : t.SmoothLine(8)) road->vertices.push_back(p + Vec3(0, 0.02f, 0));
  Shape(e, "Road", nullptr, road, std::make_shared<Material>("Road", t.roadColor));

  auto line = std::make_shared<Material>("StartLine", Color(0.95f, 0.95f, 0.95f, 1));
  GameObject* start = Shape(e, "StartLine", nullptr, Mesh::Primitive(Mesh::Kind::Box), line);
  int first = t.checkpoints.front();
  start->transform()->localPosition = t.centerline[first] + Vec3(0, 0.03f, 0);
  start->transform()->SetLocalEulerAngles({0, HeadingOf(t.Direction(first)), 0});
  start->transform()->localScale = {t.roadWidth, 0.02f, 1.2f};

  GameObject* props = e.CreateObject("Props");
  int n = 0;
  for (const TrackProp& p : t.props) {
    GameObject* go = Shape(e, "Prop" + std::to_string(n++), props->transform(), Mesh::Primitive(Mesh::Kind::Box),
                           std::make_shared<Material>("Prop", p.color));
    go->transform()->localPosition = p.at + Vec3(0, p.size.y * 0.5f, 0);
    go->transform()->localScale = p.size;
    go->AddComponent<BoxCollider>();
  }
}

std::vector<GameObject*> TrackScenery::Checkpoints(Engine& e, const TrackLayout& t) {
  std::vector<GameObject*> out;
  auto gateColor = std::make_shared<Material>("Gate", Color(0.95f, 0.62f, 0.1f, 1));
  GameObject* parent = e.CreateObject("CheckPoints");
  for (int id = 0; id < static_cast<int>(t.checkpoints.size()); ++id) {
    int at = t.checkpoints[id];
    GameObject* cp = e.CreateObject("CheckPoint" + std::to_string(id), parent->transform());
    cp->layer = RaceLayers::kCheckpoints;
    cp->transform()->localPosition = t.centerline[at] + Vec3(0, kGateHeight * 0.5f, 0);
    cp->transform()->SetLocalEulerAngles({0, HeadingOf(t.Direction(at)), 0});
    auto* volume = cp->AddComponent<BoxCollider>();
    volume->SetSize({t.roadWidth + 8.0f, kGateHeight, kGateDepth});
    volume->SetTrigger(true);
    float half = t.roadWidth * 0.5f + 1.0f;
    for (float side : {-1.0f, 1.0f}) {
      GameObject* post = Shape(e, side < 0 ? "PostLeft" : "PostRight", cp->transform(),
                               Mesh::Primitive(Mesh::Kind::Box), gateColor);
      post->transform()->localPosition = {side * half, 0, 0};
      post->transform()->localScale = {0.4f, kGateHeight, 0.4f};
    }
    GameObject* bar = Shape(e, "Banner", cp->transform(), Mesh::Primitive(Mesh::Kind::Box), gateColor);
    bar->transform()->localPosition = {0, kGateHeight * 0.5f, 0};
    bar->transform()->localScale = {half * 2.0f + 0.4f, 0.6f, 0.3f};
    out.push_back(cp);
  }
  return out;
}

WaypointsContainer* TrackScenery::Waypoints(Engine& e, const TrackLayout& t) {
  GameObject* go = e.CreateObject("AIWaypoints");
  auto* container = go->AddComponent<WaypointsContainer>();
  int n = static_cast<int>(t.waypoints.size());
  for (int i = 0; i < n; ++i) {
    // Each waypoint faces along its incoming leg, so the driver's look-ahead measures how
    // sharply the next leg turns.
    Vec3 from = t.waypoints[(i + n - 1) % n];
    Vec3 in = t.waypoints[i] - from;
    GameObject* p = e.CreateObject("Waypoint" + std::to_string(i), go->transform());
    p->transform()->localPosition = t.waypoints[i];
    if (glm::length(in) > 1e-4f) p->transform()->SetLocalEulerAngles({0, HeadingOf(in), 0});
    container->waypoints.emplace_back(p->transform());
  }
  return container;
}

GameObject* TrackScenery::EndCamera(Engine& e, const TrackLayout& t) {
  GameObject* go = e.CreateObject("EndRaceCamera");
  go->AddComponent<Camera>();
  go->transform()->localPosition = t.endCameraAt;
  go->transform()->LookAt(t.endCameraLookAt);
  go->SetActive(false);
  return go;
}

}  // namespace pl
