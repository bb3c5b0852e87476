#pragma once

namespace pl {

class Engine;

// The loading scenes: "LoadScreen" between any two scenes (progress bar, native ad) and
// "LoadScreenPressToContinue", whose prompt waits for a key or touch.
class LoadScreenScene {
 public:
  static void Build(Engine& engine);
  static void BuildPressToContinue(Engine& engine);
};

}  // namespace pl
