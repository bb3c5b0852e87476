#pragma once

namespace pl {

// How fast the engine turns, for its sound: between the pedal and the wheels sits a clutch that
// slips at a launch (the engine revs before the wheels catch), tyres that break loose when the
// car cannot move at full throttle, a rev limiter that cuts and lets the revs bounce, and an
// engine that spins up and down at its own rate when nothing holds it (held at the start, in a
// gear change). The car's handling never reads this: it only shapes what is heard.
class EngineSpeed {
 public:
  // What the car does this frame.
  struct Drive {
    float throttle = 0.0f;  // 0 to 1, 0 while the engine is off
    float wheelRPM = 0.0f;  // the engine speed the driven wheels give through the gear in
    bool coupled = true;  // a gear is in and the clutch out: false while held or changing gear
    bool firstGear = true;
    float speedKmh = 0.0f;
  };

  // The engine's range: its idle and where the limiter cuts.
  explicit EngineSpeed(float idleRPM = 900.0f, float limiterRPM = 7200.0f);
  void Reset(float rpm);
  void Step(float dt, const Drive& drive);

  float rpm() const { return rpm_; }
  // The throttle the cylinders get: the pedal, cut while the limiter or a gear change has it.
  float load() const { return load_; }
  bool limiting() const { return cut_ > 0.0f; }
  // The engine speed as a share of idle (0) to the limiter (1).
  float share() const;

  // Tuning: km/h by which the launch clutch is fully in, the share of the rev range it holds
  // at full throttle, seconds stuck at full throttle before the tyres spin, RPM a second the
  // free engine gains at full throttle and loses off it, and the limiter's cut.
  float launchSpeed = 25.0f;
  float launchShare = 0.5f;
  float spinAfter = 0.7f;
  float revRate = 9000.0f;
  float fallRate = 4500.0f;
  float cutSeconds = 0.07f;

 private:
  float idle_, limiter_;
  float rpm_;
  float load_ = 0.0f;
  float cut_ = 0.0f;
  float stuck_ = 0.0f;
  float firing_ = 1.0f;  // seconds since the last cut ended
};

}  // namespace pl
