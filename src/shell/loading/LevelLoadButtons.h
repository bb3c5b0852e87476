#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Registry.h"

namespace pl {

// Two sample button handlers of the scene loader.
class LevelLoadButtons : public Behaviour {
  PL_BEHAVIOUR(LevelLoadButtons)
 public:
  static void Bind(Registry& r) {
    r.Bind("Loadlevel", &LevelLoadButtons::LoadBigScene);
    r.Bind("Loadlevel2", &LevelLoadButtons::LoadBigSceneOnKeyPress);
  }

  // "BigScene" behind "LoadScreen".
  void LoadBigScene();
  // "BigScene" behind "LoadScreenPressToContinue", waiting for a key press.
  void LoadBigSceneOnKeyPress();
};

}  // namespace pl
