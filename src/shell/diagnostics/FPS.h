#pragma once

#include <string>

#include "platform/engine/Behaviour.h"

namespace pl {

// Shows the measured frame rate in the top right corner, "FPS: 60", rebuilt once per interval.
class FPS : public Behaviour {
  PL_BEHAVIOUR(FPS)
 public:
  int framesPerSecond = 0;
  float frequency = 1.0f;  // seconds of game time per measuring interval
  std::string fps;

  void Start() override;
  void OnGUI() override;

 private:
  Coroutine Measure();
};

}  // namespace pl
