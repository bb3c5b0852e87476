#pragma once

#include <memory>

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/ui/Texture.h"

namespace pl {

class Engine;

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  bool orthographic = false;
  // Half the view height in world units; the sign is ignored when drawing.
  float orthographicSize = 5.0f;
  Color backgroundColor{0.19f, 0.3f, 0.47f, 1.0f};
  bool clearToSky = true;
  float depth = 0.0f;  // cameras draw in increasing depth
  bool enabled = true;
  // Draws into this texture instead of the screen (mini map, big map).
  std::shared_ptr<Texture> targetTexture;

  // The first active camera tagged "MainCamera".
  static Camera* main();
  // The camera whose picture fills the screen: of the enabled cameras that draw to the screen,
  // the one drawn last (the highest depth; of equals, the later one). Null when none draws.
  static Camera* OnScreen(const Engine& engine);
};

class Light : public Component {
 public:
  enum class Type { Directional, Point };
  Type type = Type::Directional;
  Color color{1, 0.96f, 0.9f, 1};
  float intensity = 1.0f;
  bool shadows = true;
  Color ambient{0.35f, 0.38f, 0.45f, 1};
};

}  // namespace pl
