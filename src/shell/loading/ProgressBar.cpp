#include "shell/loading/ProgressBar.h"

namespace pl {

void ProgressBar::Start() {
  slider = GetComponent<Slider>();
  loader_ = TransitionLoader::Instance();
}

void ProgressBar::Update() {
  Slider* bar = slider.get();
  if (!bar) return;
  if (!loader_) loader_ = TransitionLoader::Instance();
  bar->SetValue(static_cast<float>(loader_->progressPercent));
}

}  // namespace pl
