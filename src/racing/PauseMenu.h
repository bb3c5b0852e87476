#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"

namespace pl {

// The driving scenes' pause: its button opens a panel with RESUME, RESTART and GARAGE. On a
// single-player scene game time stands still while the panel shows; online (`stopsTime` off)
// the world goes on under it. The game losing focus or going to the background pauses too.
class PauseMenu : public Behaviour {
  PL_BEHAVIOUR(PauseMenu)
 public:
  static constexpr const char* kObjectName = "PauseMenu";
  static void Bind(Registry& r);

  Ref<GameObject> panel;
  Ref<GameObject> pauseButton;  // hidden while the panel shows
  bool stopsTime = true;

  bool paused() const { return paused_; }
  void Pause();
  void Resume();
  // Starts the scene again from the beginning.
  void Restart();
  // Leaves for the garage through the loading screen.
  void Garage();
  bool IsPaused() { return paused_; }

  void Start() override;
  void OnDestroy() override;
  void OnApplicationPause(bool pausedByTheSystem) override;
  void OnApplicationFocus(bool focused) override;

 private:
  void Show(bool on);
  bool paused_ = false;
  float time_scale_ = 1.0f;  // as it was when the pause stopped it
};

}  // namespace pl
