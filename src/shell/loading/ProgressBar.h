#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/ui/Slider.h"
#include "shell/loading/TransitionLoader.h"

namespace pl {

// Shows the loader's progress on the slider of this object; give the slider the range 0 to 100.
class ProgressBar : public Behaviour {
  PL_BEHAVIOUR(ProgressBar)
 public:
  Ref<Slider> slider;

  void Start() override;
  void Update() override;

 private:
  Ref<TransitionLoader> loader_;
};

}  // namespace pl
