#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/Behaviour.h"

namespace pl {

// A clip: a function of normalised time sampled every frame while it plays, with optional
// events that call a bound operation on the animated object at a given time.
struct AnimationClip {
  std::string name;
  float length = 1.0f;  // seconds
  std::function<void(GameObject&, float normalizedTime)> sample;
  struct Event {
    float time;  // seconds into the clip
    std::string op;
    std::string arg;
  };
  std::vector<Event> events;
};

// Plays clips chosen by named triggers ("ShowRims" plays the clip bound to it).
class Animator : public Behaviour {
  PL_BEHAVIOUR(Animator)
 public:
  void AddClip(AnimationClip clip);
  // A trigger starts the clip bound to it, from any state.
  void BindTrigger(const std::string& trigger, const std::string& clip);
  void SetTrigger(const std::string& trigger);
  void ResetTrigger(const std::string& trigger);
  void Play(const std::string& clip);
  void SetBool(const std::string& name, bool v) { bools_[name] = v; }
  bool GetBool(const std::string& name) const;

  const std::string& currentClip() const { return current_; }
  float normalizedTime() const;
  bool playing() const { return !current_.empty() && time_ < length(); }
  // Triggers set so far, in order; the automation and tests read them.
  const std::vector<std::string>& triggerHistory() const { return history_; }
  float speed = 1.0f;

  void Update() override;

 private:
  float length() const;
  std::map<std::string, AnimationClip> clips_;
  std::map<std::string, std::string> triggers_;
  std::map<std::string, bool> bools_;
  std::vector<std::string> history_;
  std::string current_;
  float time_ = 0.0f;
};

}  // namespace pl
