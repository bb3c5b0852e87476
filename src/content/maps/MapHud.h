#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Math.h"

namespace pl {

class Button;
class Engine;
class GameObject;
class GameUISingle;
class SpawnSinglePlayer;
class Text;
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
};

}  // namespace pl
