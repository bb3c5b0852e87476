#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Registry.h"

namespace pl {

// Two sample button handlers of the scene loader.
class Example : public Behaviour {
  PL_BEHAVIOUR(Example)
 public:
  static void Bind(Registry& r) {
    r.Bind("Loadlevel", &Example::Loadlevel);
    r.Bind("Loadlevel2", &Example::Loadlevel2);
  }

  // "BigScene" behind "LoadScreen".
  void Loadlevel();
  // "BigScene" behind "LoadScreenPressToContinue", waiting for a key press.
  void Loadlevel2();
};

}  // namespace pl
