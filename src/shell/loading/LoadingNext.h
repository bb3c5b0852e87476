#pragma once

#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Registry.h"

namespace pl {

// A map button's handler: removes the top banner and loads the map through "LoadScreen".
class LoadingNext : public Behaviour {
  PL_BEHAVIOUR(LoadingNext)
 public:
  // The last map requested here.
  std::string mapName;

  static void Bind(Registry& r) { r.Bind("LoadScene", &LoadingNext::LoadScene); }

  void LoadScene(std::string map);
};

}  // namespace pl
