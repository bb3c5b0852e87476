#pragma once

#include "platform/store/SettingsStore.h"

namespace pl {

// The running engine's settings store. The program (or the test fixture) must set one with
// engine.SetService<SettingsStore>() before any scene loads; without it this stops the program.
SettingsStore& Prefs();

}  // namespace pl
