#include "app/core/GameScenes.h"

#include "platform/engine/Engine.h"

namespace pl {

void RegisterGameScenes(Engine& /*engine*/, const GameOptions& /*options*/) {
  // The content library registers its scenes here ("Garage", "LoadScreen", the maps and races).
}

}  // namespace pl
