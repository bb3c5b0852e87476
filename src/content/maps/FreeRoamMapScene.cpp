#include "content/maps/FreeRoamMapScene.h"

#include <cmath>
#include <memory>

#include "content/maps/MapData.h"
#include "content/maps/MapHud.h"
#include "content/maps/MapIcons.h"
#include "content/maps/MapShapes.h"
#include "content/maps/MapWorld.h"
#include "content/maps/ShowcaseCar.h"
#include "content/tracks/Tracks.h"
#include "platform/engine/Engine.h"
#include "platform/engine/graphics/Camera.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/vehicle/ChaseCamera.h"
#include "racing/DestinationPointManager.h"

namespace pl {
namespace {

constexpr Color kChequerDark{0.06f, 0.06f, 0.07f, 1};
constexpr Color kChequerLight{0.95f, 0.95f, 0.95f, 1};

// The sign board: the race colour with a chequered band on both faces.
GameObject* Sign(Engine& e, Transform* parent, Color color) {
  GameObject* sign = e.CreateObject("RaceSign", parent);
  sign->transform()->localPosition = {0, 7.0f, 0};
  Transform* t = sign->transform();
  MapShapes::Solid(e, "Board", t, Mesh::Kind::Box, color, Vec3(0.0f), {6.0f, 2.6f, 0.25f});
  // The tiles are centred 0.14 from the board's middle and are 0.02 thick, so they start at 0.13,
  // just clear of the board's surface at 0.125. Eight columns 0.7 wide span -2.8 to 2.8 on the 6
  // wide board.
  for (float face : {-0.14f, 0.14f})
    for (int i = 0; i < 8; ++i)
      for (int row = 0; row < 2; ++row)
        MapShapes::Solid(e, "Chequer", t, Mesh::Kind::Box, (i + row) % 2 ? kChequerDark : kChequerLight,
                         {-2.45f + 0.7f * i, 0.6f - 0.5f * row, face}, {0.7f, 0.5f, 0.02f});
  return sign;
}

void DestinationPoint(Engine& e, const MapDestination& d, const MapHudParts& hud) {
  GameObject* go = e.CreateObject(d.object);
  go->transform()->localPosition = {d.at.x, 0.0f, d.at.y};
  go->transform()->SetLocalEulerAngles({0, d.heading, 0});
  Transform* t = go->transform();
  auto* trigger = go->AddComponent<BoxCollider>();
  // Centred 2 up and 4 high, the volume stands on the ground and reaches 6 to each side. The ring
  // below has the same 6 as its radius, so change the two together; the volume's corners lie
  // outside the ring.
  trigger->SetSize({12.0f, 4.0f, 12.0f});
  trigger->SetCenter({0, 2.0f, 0});
  trigger->SetTrigger(true);

  // The volume's outline on the road: a dashed ring, so the road stays visible inside it.
  GameObject* ring = e.CreateObject("Ring", t);
  for (int i = 0; i < 20; ++i) {
    float a = glm::radians(18.0f * i);
    GameObject* dash = MapShapes::Solid(e, "Dash", ring->transform(), Mesh::Kind::Box, d.color,
                                        {6.0f * std::sin(a), 0.04f, 6.0f * std::cos(a)}, {1.2f, 0.05f, 0.4f}, true);
    dash->transform()->SetLocalEulerAngles({0, 18.0f * i + 90.0f, 0});
  }
  MapShapes::Solid(e, "Post", t, Mesh::Kind::Cylinder, {0.3f, 0.32f, 0.35f, 1}, {6.5f, 2.9f, 0}, {0.3f, 5.8f, 0.3f});
  GameObject* sign = Sign(e, t, d.color);
  // Replaces the position that Sign set, moving the board over the post beside the volume. The
  // post ends at 5.8 and the board's lower edge is at 5.7, so they meet.
  sign->transform()->localPosition = {6.5f, 7.0f, 0};
  MapIcons::RaceIcon(e, t, hud.mapPlaneHeight + 4.0f, d.color);

  auto* point = go->AddComponent<DestinationPointManager>();
  auto race = std::make_shared<DestinationPointObj>();
  race->name = d.name;
  race->description = d.description;
  race->mapName = d.mapName;
  point->destinationPointObj = race;
  // Every race point shares this one panel with its texts and buttons; only the race object and
  // the sign belong to the point itself.
  point->racePanel = hud.racePanel;
  point->raceTitle = hud.raceTitle;
  point->raceDescription = hud.raceDescription;
  point->race = hud.race;
  point->cancel = hud.cancel;
  point->raceType = sign;
}

}  // namespace

void FreeRoamMapScene::Build(Engine& e, const MapData& map) {
  PhysicsWorld::Install(e);
  MapWorld::Build(e, map);

  ChaseCamera* chase = ChaseCamera::Create(e);
  chase->GetComponent<Camera>()->backgroundColor = map.skyColor;
  chase->transform()->localPosition = {map.spawnAt.x, 4.0f, map.spawnAt.y};
  SpawnSinglePlayer* spawner = AddSinglePlayerSpawner(e, {map.spawnAt.x, 0.0f, map.spawnAt.y}, map.spawnHeading);

  MapHudParts hud = MapHud::Build(e, map, chase->gameObject(), spawner);
  for (const MapDestination& d : map.destinations) DestinationPoint(e, d, hud);
  if (map.showcase) ShowcaseCar::Build(e, {map.showcaseAt.x, 0.0f, map.showcaseAt.y}, map.showcaseHeading);
}

}  // namespace pl
