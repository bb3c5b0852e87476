#include "racing/RewardCounter.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/ui/Text.h"

namespace pl {

void RewardCounter::LateUpdate() {
  Text* label = GetComponent<Text>();
  if (!label) return;
  if (label->text != written_) {
    long long amount = 0;
    const std::string& s = label->text;
    auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), amount);
    if (error != std::errc() || end != s.data() + s.size()) {
      written_ = s;  // not an amount: left as written
      return;
    }
    from_ = shown_;
    target_ = amount;
    elapsed_ = 0.0f;
  } else if (shown_ == target_) {
    return;
  } else {
    elapsed_ += engine().time().deltaTime();
  }
  float k = seconds > 0.0f ? std::clamp(elapsed_ / seconds, 0.0f, 1.0f) : 1.0f;
  k = 1.0f - (1.0f - k) * (1.0f - k);  // fast at first, settling on the amount
  shown_ = from_ + static_cast<long long>(std::llround(static_cast<double>(target_ - from_) * k));
  label->text = std::to_string(shown_);
  written_ = label->text;
}

}  // namespace pl
