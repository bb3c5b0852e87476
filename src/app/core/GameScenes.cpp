#include "app/core/GameScenes.h"

#include "app/core/PlatformServices.h"
#include "platform/engine/Engine.h"

#include "ads/AdsScenes.h"
#include "ads/AdsStarter.h"
#include "ads/ConsentManager.h"
#include "content/Content.h"
#include "shell/ShellScenes.h"

namespace pl {

void RegisterGameScenes(Engine& engine, const GameOptions& options) {
  std::filesystem::path shipped = ShippedDataDir(options);
  LoadAdsAssets(engine, shipped);
  LoadShellAssets(engine, shipped);
  LoadContent(engine, shipped);
  RegisterContentScenes(engine);
  if (options.fps) AddFpsOverlay(engine);

  // The first scene's start-up behaviours run once per launch, not on every garage visit, so
  // they sit on an object of their own that survives scene loads.
  GameObject* startup = engine.CreateObject("Startup");
  engine.DontDestroyOnLoad(startup);
  startup->AddComponent<AdsStarter>();
  startup->AddComponent<ConsentManager>();
}

}  // namespace pl
