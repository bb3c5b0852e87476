#pragma once

#include <string>

namespace pl {

// What both race managers' end panels do besides paying: load the next scene and step the
// graphics quality.
class RaceEndActions {
 public:
  // "raceagain" loads the running scene again; any other name is loaded. Both through the
  // loading scene.
  static void LoadScene(std::string map);
  // On raises the quality level one step, off lowers it one.
  static void ToggleGraphics(bool on);
};

}  // namespace pl
