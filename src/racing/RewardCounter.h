#pragma once

#include <string>

#include "platform/engine/Behaviour.h"

namespace pl {

// On a reward label of the results: whenever the race writes a new amount into the label's
// text, the label counts up to it from what it showed, over `seconds`, as the coins are paid.
class RewardCounter : public Behaviour {
  PL_BEHAVIOUR(RewardCounter)
 public:
  float seconds = 1.2f;

  // The amount the label is counting towards and the one it shows now.
  long long target() const { return target_; }
  long long shown() const { return shown_; }

  void LateUpdate() override;

 private:
  std::string written_;
  long long from_ = 0, target_ = 0, shown_ = 0;
  float elapsed_ = 0.0f;
};

}  // namespace pl
