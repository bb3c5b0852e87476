#include "shell/loading/LevelLoadButtons.h"

#include "shell/loading/TransitionLoader.h"

namespace pl {

void LevelLoadButtons::LoadBigScene() { TransitionLoader::Instance()->LoadLevel("BigScene", TransitionLoader::kLoadScreen); }

void LevelLoadButtons::LoadBigSceneOnKeyPress() { TransitionLoader::Instance()->LoadLevel("BigScene", true, "LoadScreenPressToContinue"); }

}  // namespace pl
