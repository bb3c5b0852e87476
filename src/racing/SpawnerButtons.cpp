#include "racing/SpawnerButtons.h"

#include "platform/engine/Engine.h"
#include "platform/vehicle/VehicleSettings.h"
#include "shell/loading/TransitionLoader.h"

namespace pl::spawner_buttons {

void ApplyPresetAndRestart(int index) {
  if (index < 0 || index >= VehicleSettings::kPresetCount) return;
  VehicleSettings::Of(engine()).SetBehavior(index);
  RestartScene();
}

void RestartScene() {
  SceneManager& scenes = engine().scenes();
  scenes.LoadScene(scenes.activeSceneIndex());
}

void LoadThroughLoadScreen(const std::string& sceneName) {
  TransitionLoader::Instance()->LoadLevel(sceneName, false, TransitionLoader::kLoadScreen);
}

}  // namespace pl::spawner_buttons
