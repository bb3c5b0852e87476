#pragma once

#include <string>

// What the driving scenes' restart, preset and leave buttons do, for both spawners.
namespace pl::spawner_buttons {

// Applies the vehicle package's driving preset `index` and restarts the scene; an index
// outside 0 to 5 does nothing.
void ApplyPresetAndRestart(int index);
// Reloads the running scene by its build index, without the loading scene.
void RestartScene();
// Loads `sceneName` through the loading scene.
void LoadThroughLoadScreen(const std::string& sceneName);

}  // namespace pl::spawner_buttons
