/*
 * Forwards two button handlers to the scene loader, loading one scene behind two different load
 * screens.
 */
#include "shell/Example.h"

#include "shell/TransitionLoader.h"

namespace pl {

void Example::Loadlevel() { TransitionLoader::Instance()->LoadLevel("BigScene", TransitionLoader::kLoadScreen); }

void Example::Loadlevel2() { TransitionLoader::Instance()->LoadLevel("BigScene", true, "LoadScreenPressToContinue"); }

}  // namespace pl
