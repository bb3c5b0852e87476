#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Registry.h"

namespace pl {

// Two sample button handlers of the scene loader.
class LevelLoadButtons : public Behaviour {
  PL_BEHAVIOUR(LevelLoadButtons)
 public:
  static void Bind(Registry& r) {
    r.Bind("Loadlevel", &LevelLoadButtons::Loadlevel);
    r.Bind("Loadlevel2", &LevelLoadButtons::Loadlevel2);
  }

  // "BigScene" behind "LoadScreen".
  void Loadlevel();
  // "BigScene" behind "LoadScreenPressToContinue", waiting for a key press.
  void Loadlevel2();
};

}  // namespace pl
