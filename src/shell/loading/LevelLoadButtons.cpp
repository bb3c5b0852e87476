/*
 * Both handlers ask the shared loader for the same scene, one with automatic and one with manual
 * activation.
 */
#include "shell/loading/LevelLoadButtons.h"

#include "shell/loading/TransitionLoader.h"

namespace pl {

void LevelLoadButtons::Loadlevel() { TransitionLoader::Instance()->LoadLevel("BigScene", TransitionLoader::kLoadScreen); }

void LevelLoadButtons::Loadlevel2() { TransitionLoader::Instance()->LoadLevel("BigScene", true, "LoadScreenPressToContinue"); }

}  // namespace pl
