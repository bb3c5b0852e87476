#include "racing/PauseMenu.h"

#include "platform/audio/AudioSystem.h"
#include "platform/engine/Engine.h"
#include "shell/loading/TransitionLoader.h"

namespace pl {

void PauseMenu::Bind(Registry& r) {
  r.Bind("Pause", &PauseMenu::Pause);
  r.Bind("Resume", &PauseMenu::Resume);
  r.Bind("Restart", &PauseMenu::Restart);
  r.Bind("Garage", &PauseMenu::Garage);
  r.Bind("IsPaused", &PauseMenu::IsPaused);
}

void PauseMenu::Start() { Show(false); }

void PauseMenu::Show(bool on) {
  if (panel) panel->SetActive(on);
  if (pauseButton) pauseButton->SetActive(!on);
}

void PauseMenu::Pause() {
  if (paused_) return;
  paused_ = true;
  if (stopsTime) {
    time_scale_ = engine().time().timeScale;
    engine().time().timeScale = 0.0f;
  }
  // The cars fall silent under the panel; sounds at the listener (its buttons) are not muted.
  if (AudioSystem* audio = AudioSystem::Of(engine())) audio->MuteWorld(this, true);
  Show(true);
}

void PauseMenu::Resume() {
  if (!paused_) return;
  paused_ = false;
  if (stopsTime) engine().time().timeScale = time_scale_;
  if (AudioSystem* audio = AudioSystem::Of(engine())) audio->MuteWorld(this, false);
  Show(false);
}

void PauseMenu::Restart() {
  Resume();
  SceneManager& scenes = engine().scenes();
  scenes.LoadScene(scenes.activeSceneIndex());
}

void PauseMenu::Garage() {
  Resume();
  TransitionLoader::Instance()->LoadLevel("Garage", false, TransitionLoader::kLoadScreen);
}

// A scene left while paused must not leave the next one with time stopped.
void PauseMenu::OnDestroy() { Resume(); }

void PauseMenu::OnApplicationPause(bool pausedByTheSystem) {
  if (pausedByTheSystem) Pause();
}

void PauseMenu::OnApplicationFocus(bool focused) {
  if (!focused) Pause();
}

}  // namespace pl
