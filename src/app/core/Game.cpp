#include "app/core/Game.h"

#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/core/Automation.h"
#include "app/core/GameScenes.h"
#include "app/core/HeadlessDemo.h"
#include "app/core/PlatformServices.h"
#include "app/core/SimulatorOverlay.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SoundBank.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/store/DataDir.h"
#include "platform/services/Purchases.h"
#include "platform/store/SqliteStore.h"
#include "progress/IAP.h"
#include "progress/SaveNotice.h"
#include "progress/SoundPreference.h"

namespace pl {

bool DisplayAvailable() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* v = std::getenv(name);
    if (v && *v) return true;
  }
  return false;
}

Game::TemporaryFolder::TemporaryFolder(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data())) path = pattern;
}

Game::TemporaryFolder::~TemporaryFolder() {
  std::error_code ec;
  if (!path.empty()) std::filesystem::remove_all(path, ec);
}

Game::Game(GameOptions options) : options_(std::move(options)) {}

// Scene objects go first, while the services their destroy hooks use are still there; then the
// window and the services, then the engine, then the store, which commits the rest.
Game::~Game() {
  if (engine_) engine_->Shutdown();
}

bool Game::OpenStore(std::ostream& err) {
  std::filesystem::path dir = options_.dataDir.empty() ? DefaultDataDir() : options_.dataDir;
  if (dir.empty()) {
    err << "pitlane: no data folder: pass --data-dir DIR or set PITLANE_DATA_DIR\n";
    return false;
  }
  std::string error;
  store_ = SqliteStore::Open(dir / kProgressFileName, &error);
  if (!store_) {
    err << "pitlane: " << error << "\n";
    return false;
  }
  return true;
}

void Game::Step(float dt) {
  engine_->Frame(dt);
  store_->Flush();
}

bool Game::StartSound(std::ostream& err) {
  AudioOptions audio;
  audio.playback = window_ != nullptr;
  audio.wavOut = options_.audioOut;
  // Headless, the mix is only made when it is written out: nobody else would hear it.
  audio.enabled = !options_.noSound && (window_ != nullptr || !options_.audioOut.empty());
  AudioSystem& sound = AudioSystem::Install(*engine_, audio);
  if (!options_.audioOut.empty() && !sound.recording()) {
    err << "pitlane: --audio-out: the mix cannot be written to '" << options_.audioOut.string() << "' (see the log)\n";
    return false;
  }
  std::string why;
  if (auto bank = SoundBank::LoadFile(ShippedDataDir(options_) / "sounds.json", sound.sampleRate(), &why))
    sound.SetBank(std::make_shared<SoundBank>(std::move(*bank)));
  else
    Log::Warning("The game's sounds could not be read (" + why + "): it plays without them");
  sound_preference::Apply(*engine_);
  return true;
}

void Game::StartScene() {
  SceneManager& scenes = engine_->scenes();
  std::string name = options_.scene;
  if (name.empty()) name = scenes.Has("Garage") ? "Garage" : "Empty";
  // Before the game has its scenes, any name starts an empty scene, so scripts can run.
  if (!scenes.Has(name)) scenes.Register(name, [](Engine&) {});
  scenes.LoadScene(name);
  // A frame of no game time builds the scene, so the first command or update sees it.
  Step(0.0f);
}

int Game::MakeEngine(std::ostream& err) {
  engine_ = std::make_unique<Engine>();
  if (!engine_->app().SetPlatform(options_.platform)) {
    err << "pitlane: unknown platform '" << options_.platform << "': use android, ios, linux or editor\n";
    return kExitUsage;
  }
  // A window sets the size it really got when it opens.
  engine_->app().screenWidth = options_.windowWidth;
  engine_->app().screenHeight = options_.windowHeight;
  return kExitOk;
}

int Game::OpenServices(std::ostream& err) {
  if (!OpenStore(err)) return kExitStoreUnusable;
  // The platform services the game reaches through the engine are set here, before any scene.
  engine_->SetService<SettingsStore>(store_.get());
  SaveNotice::Install(*engine_);
  if (options_.seed) engine_->random().Seed(*options_.seed);
  services_ = std::make_unique<PlatformServices>(*engine_, options_, store_->File().parent_path());
  if (auto* purchases = engine_->Service<services::Purchases>()) IAP::RestoreOwnedProducts(*store_, *purchases);
  return kExitOk;
}

int Game::StartWorld(std::ostream& err) {
  if (!StartSound(err)) return kExitUsage;
  RegisterGameScenes(*engine_, options_);
  StartScene();
  return kExitOk;
}

int Game::StartHeadless(std::ostream& err) {
  options_.headless = true;
  if (int failed = MakeEngine(err)) return failed;
  if (int failed = OpenServices(err)) return failed;
  return StartWorld(err);
}

int Game::Run(std::istream& in, std::ostream& out, std::ostream& err) {
  if (int failed = MakeEngine(err)) return failed;

  // A script's `log` reports from start-up on, so the automation starts listening first.
  std::ifstream file;
  std::istream* script = nullptr;
  if (options_.script == "-") {
    script = &in;
  } else if (!options_.script.empty()) {
    file.open(options_.script);
    if (!file) {
      err << "pitlane: can't read the script '" << options_.script << "'\n";
      return kExitUsage;
    }
    script = &file;
  }
  std::unique_ptr<Automation> automation;
  std::ostringstream demoResults;
  auto startAutomation = [&](std::ostream& to) {
    automation = std::make_unique<Automation>(*engine_, to, [this] { Step(options_.dt); });
  };
  if (script) startAutomation(out);

  // Without a window, and with nothing else asked for, the demo plays; it keeps away from the
  // player's progress in a data folder of its own, removed at the end.
  bool runDemo = false;
  std::unique_ptr<HeadlessDemo> demo;
  if (!options_.headless) {
    std::string why;
    if (!DisplayAvailable()) why = "no display (DISPLAY and WAYLAND_DISPLAY are unset)";
    else if (!WindowBuilt()) why = "this build has no window";
    else window_ = OpenGameWindow(*engine_, options_, &why);
    if (!window_) {
      runDemo = !script && !options_.frames;
      err << "pitlane: " << why << ": running headless" << (runDemo ? ", the demo" : "") << "\n";
    }
  }
  if (runDemo) {
    if (options_.dataDir.empty()) {
      demoDir_ = std::make_unique<TemporaryFolder>("pitlane-demo");
      options_.dataDir = demoDir_->path.string();
    }
    startAutomation(demoResults);
    demo = std::make_unique<HeadlessDemo>(*automation, demoResults, out);
  }

  if (int failed = OpenServices(err)) return failed;

  if (window_) {
    engine_->time().useSteadyClock = true;
    // A player at the window closes the ads, answers the consent form and confirms purchases,
    // as on a phone; a script in the window keeps the immediate answers that it can repeat.
    if (!automation) SimulatorOverlay::Install(*engine_, *services_);
    if (automation)
      automation->SetScreenshot([this](const std::string& file, std::string* error) {
        return window_->Screenshot(file, error);
      });
  }

  if (int failed = StartWorld(err)) return failed;

  if (demo) return demo->Run();
  if (automation) return automation->Run(*script);
  if (options_.frames) {
    for (int i = 0; i < *options_.frames && !engine_->app().quitRequested(); ++i)
      Step(window_ ? window_->NextFrame() : options_.dt);
    if (!options_.screenshot.empty()) {
      std::string error = "there is no window to take it from";
      if (!window_ || !window_->Screenshot(options_.screenshot, &error)) {
        err << "pitlane: no screenshot: " << error << "\n";
        return kExitCommandFailed;
      }
    }
    return kExitOk;
  }
  while (!engine_->app().quitRequested()) Step(window_ ? window_->NextFrame() : options_.dt);
  return kExitOk;
}

}  // namespace pl
