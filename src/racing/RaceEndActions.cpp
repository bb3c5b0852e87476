#include "racing/RaceEndActions.h"

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "shell/loading/TransitionLoader.h"

namespace pl {

void RaceEndActions::LoadScene(std::string map) {
  if (map == "raceagain") map = engine().scenes().activeSceneName();
  TransitionLoader::Instance()->LoadLevel(map, false, TransitionLoader::kLoadScreen);
}

void RaceEndActions::ToggleGraphics(bool on) {
  Application& app = engine().app();
  if (on) app.IncreaseLevel();
  else app.DecreaseLevel();
}

}  // namespace pl
