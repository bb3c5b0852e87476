#include "car/EngineSpeed.h"

#include <algorithm>

namespace pl {

EngineSpeed::EngineSpeed(float idleRPM, float limiterRPM)
    : idle_(std::max(0.0f, idleRPM)), limiter_(std::max(limiterRPM, idle_ + 100.0f)), rpm_(idle_) {}

void EngineSpeed::Reset(float rpm) {
  rpm_ = std::clamp(rpm, idle_, limiter_);
  load_ = 0.0f;
  cut_ = 0.0f;
  stuck_ = 0.0f;
  firing_ = 1.0f;
}

float EngineSpeed::share() const { return (rpm_ - idle_) / (limiter_ - idle_); }

void EngineSpeed::Step(float dt, const Drive& d) {
  if (dt <= 0.0f) return;
  float throttle = std::clamp(d.throttle, 0.0f, 1.0f);
  float span = limiter_ - idle_;
  // Unloaded, the pedal asks for a little past the limiter, so the limiter is what stops it.
  float free = idle_ + throttle * (span + 300.0f);
  float wheels = std::max(d.wheelRPM, idle_);

  float target = free;
  bool slipping = !d.coupled;
  if (d.coupled) {
    target = wheels;
    if (d.firstGear && d.speedKmh < launchSpeed) {
      // The clutch slips: the engine holds launch revs and the wheels come up to meet it.
      float launch = idle_ + throttle * launchShare * span;
      float in = std::clamp(d.speedKmh / launchSpeed, 0.0f, 1.0f);
      float held = launch + (idle_ - launch) * in;
      if (held > target) {
        target = held;
        slipping = true;
      }
      stuck_ = throttle > 0.6f && d.speedKmh < 4.0f ? stuck_ + dt : 0.0f;
      if (stuck_ > spinAfter) {
        // Nothing moves at full throttle: the driven tyres break loose and the engine spins up.
        target = std::max(target, free);
        slipping = true;
      }
    } else {
      stuck_ = 0.0f;
    }
  } else {
    stuck_ = 0.0f;
  }

  bool cutting = cut_ > 0.0f;
  if (cutting) {
    cut_ -= dt;
    firing_ = 0.0f;
    if (slipping) target = idle_;
  } else {
    firing_ += dt;
  }
  if (slipping) {
    float up = revRate * std::max(throttle, 0.15f) * dt;
    rpm_ = target > rpm_ ? std::min(target, rpm_ + up) : std::max(target, rpm_ - fallRate * dt);
  } else {
    // Clutch in: the engine meets the wheels quickly, never in one jump.
    rpm_ += (target - rpm_) * std::min(1.0f, dt * 20.0f);
  }
  // The limiter lets the engine fire a moment between cuts, so it bounces rather than dies.
  if (!cutting && firing_ >= 0.04f && rpm_ >= limiter_ - 1.0f && throttle > 0.0f) cut_ = cutSeconds;
  rpm_ = std::clamp(rpm_, idle_ * 0.9f, limiter_);
  load_ = cut_ > 0.0f ? 0.0f : throttle;
}

}  // namespace pl
