#pragma once

#include <memory>

#include "platform/engine/Color.h"
#include "platform/engine/Math.h"

namespace pl {

class Button;
class Engine;
class GameObject;
class GameUISingle;
class Image;
class SpawnSinglePlayer;
class Text;
struct Texture;
class Transform;
struct MapData;

// The pieces of a map's HUD that the destination points use.
struct MapHudParts {
  GameUISingle* hud = nullptr;
  GameObject* racePanel = nullptr;
  Text* raceTitle = nullptr;
  Text* raceDescription = nullptr;
  Button* race = nullptr;
  Button* cancel = nullptr;
  float mapPlaneHeight = 0.0f;
};

// Internal to pl_content_maps: a map's driving interface ("DrivingCanvas"): the HUD with the
// vehicle read-out, the mini map and the big map drawn by their own cameras over the map plane,
// the on-screen driving controls, the scene buttons, and the shared race dialog.
class MapHud {
 public:
  // The map plane sits this high over the ground, so the chase camera never sees the icons.
  static constexpr float kMapPlaneHeight = 150.0f;

  static MapHudParts Build(Engine& e, const MapData& map, GameObject* chaseCamera, SpawnSinglePlayer* spawner);
  // The on-screen driving controls ("VehicleControl"): pedals, handbrake, nitro and the steering wheel.
  static GameObject* DrivingPanel(Engine& e, Transform* canvas);
  // The mini map frame ("MiniMap") showing `texture`, with the button that opens the big map on `hud`.
  static Image* MiniMap(Engine& e, Transform* canvas, std::shared_ptr<Texture> texture, GameObject* hud);
  // The big map ("BigMap", hidden) showing `texture`, with its close and zoom buttons bound to `hud`.
  static GameObject* BigMap(Engine& e, Transform* canvas, std::shared_ptr<Texture> texture, GameObject* hud);
};

}  // namespace pl
