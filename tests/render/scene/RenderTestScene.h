#pragma once

namespace pl {

class Engine;

// "RenderTest": the garage room with a car on the turntable, a row of cars and wheels and a UI
// panel of every control, for looking at the renderer before the game's scenes exist; and
// "RenderTestIcons", every car icon and wheel preview in a grid.
class RenderTestScene {
 public:
  static void Register(Engine& engine);
};

}  // namespace pl
