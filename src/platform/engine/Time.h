#pragma once

namespace pl {

// The engine's clocks, advanced by Engine::Frame. All values in seconds.
class Time {
 public:
  // Game time since start-up, scaled by timeScale.
  double time() const { return in_fixed_step_ ? fixed_time_ : time_; }
  // Frame time, scaled; inside FixedUpdate it is the fixed step.
  float deltaTime() const { return in_fixed_step_ ? fixedDeltaTime : delta_time_; }
  float unscaledDeltaTime() const { return unscaled_delta_time_; }
  double unscaledTime() const { return unscaled_time_; }
  // Real time since start-up; headless it advances with the unscaled frame time, so runs repeat.
  double realtimeSinceStartup() const;
  int frameCount() const { return frame_count_; }
  bool inFixedStep() const { return in_fixed_step_; }
  double fixedTime() const { return fixed_time_; }

  float timeScale = 1.0f;
  float fixedDeltaTime = 0.02f;
  // A long frame runs at most this much game time, so physics does not spiral.
  float maximumDeltaTime = 1.0f / 3.0f;
  // Use the machine's steady clock for real time (the window does; headless runs do not).
  bool useSteadyClock = false;
  // Moving bodies show poses between their last two fixed steps, so motion is smooth at any
  // frame rate (the window turns it on; headless runs and tests see the stepped poses).
  bool interpolation = false;
  // How far the frame is into the fixed step after the last one run, 0 to 1.
  float fixedStepFraction() const {
    return fixedDeltaTime > 0.0f ? static_cast<float>(fixed_accumulator_ / fixedDeltaTime) : 0.0f;
  }

 private:
  friend class Engine;
  double time_ = 0.0;
  double fixed_time_ = 0.0;
  float delta_time_ = 0.0f;
  float unscaled_delta_time_ = 0.0f;
  double unscaled_time_ = 0.0;
  double steady_start_ = 0.0;
  int frame_count_ = 0;
  bool in_fixed_step_ = false;
  double fixed_accumulator_ = 0.0;
};

}  // namespace pl
