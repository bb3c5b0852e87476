/*
 * Looks the store up on every call and aborts when there is none, so callers get a reference and
 * need no null check.
 */
#include "progress/Prefs.h"

#include <cstdlib>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace pl {

SettingsStore& Prefs() {
  SettingsStore* store = engine().Service<SettingsStore>();
  if (!store) {
    Log::Error("No settings store: set one with engine.SetService<SettingsStore>() before loading a scene");
    std::abort();
  }
  return *store;
}

}  // namespace pl
