#pragma once

#include "app/core/GameOptions.h"

namespace pl {

class Engine;

// Registers every scene of the game on the engine, before the start scene loads.
void RegisterGameScenes(Engine& engine, const GameOptions& options);

}  // namespace pl
