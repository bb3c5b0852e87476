#pragma once

#include "platform/engine/Color.h"

namespace pl {

class Engine;
class GameObject;
class Transform;

// Internal to pl_content_maps: the flat icons the map cameras see. They lie in the x-y plane
// like sprites, so the HUD's rotation (90 degrees about x, then the heading) lays them flat
// with their tip pointing along the heading.
class MapIcons {
 public:
  static constexpr const char* kPlayerIcon = "PlayerIcon";
  // Registers the prefab "PlayerIcon": an arrow the HUD copies for the player and the markers.
  static void RegisterPlayerIcon(Engine& e);
  // A destination point's race mark, named "RaceMinimapIcon", at `height` above `parent`.
  static GameObject* RaceIcon(Engine& e, Transform* parent, float height, Color color);
};

}  // namespace pl
