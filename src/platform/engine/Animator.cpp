/*
 * Keeps clips by name and advances the current one by frame time multiplied by speed, sampling it
 * and sending its events to the object's behaviours. A trigger leads through its binding to Play,
 * which rewinds the clip; Update then carries it to its end and idles until the next Play.
 */
#include "platform/engine/Animator.h"

#include <algorithm>

#include "platform/engine/Engine.h"

namespace pl {

void Animator::AddClip(AnimationClip clip) {
  std::string name = clip.name;
  clips_[name] = std::move(clip);
}

void Animator::BindTrigger(const std::string& trigger, const std::string& clip) { triggers_[trigger] = clip; }

void Animator::SetTrigger(const std::string& trigger) {
  // Recorded before the lookup, so triggers with no clip bound appear in the history too.
  history_.push_back(trigger);
  auto it = triggers_.find(trigger);
  if (it != triggers_.end()) Play(it->second);
}

void Animator::ResetTrigger(const std::string&) {}

void Animator::Play(const std::string& clip) {
  if (!clips_.count(clip)) return;
  current_ = clip;
  time_ = 0.0f;
  auto& c = clips_[clip];
  if (c.sample) c.sample(*gameObject(), 0.0f);
}

bool Animator::GetBool(const std::string& name) const {
  auto it = bools_.find(name);
  return it != bools_.end() && it->second;
}

float Animator::length() const {
  auto it = clips_.find(current_);
  return it == clips_.end() ? 0.0f : it->second.length;
}

float Animator::normalizedTime() const {
  float len = length();
  return len > 0.0f ? std::min(1.0f, time_ / len) : 1.0f;
}

void Animator::Update() {
  if (current_.empty()) return;
  auto it = clips_.find(current_);
  if (it == clips_.end()) return;
  AnimationClip& clip = it->second;
  if (time_ >= clip.length) return;
  float before = time_;
  time_ = std::min(clip.length, time_ + Engine::Current().time().deltaTime() * speed);
  if (clip.sample) clip.sample(*gameObject(), clip.length > 0 ? time_ / clip.length : 1.0f);
  // The span excludes its start and includes its end, so neighbouring frames never share an
  // instant: a step from 0.48 to 0.52 sends an event at 0.5 once.
  for (const auto& e : clip.events)
    if (e.time > before && e.time <= time_) SendMessage(e.op, e.arg);
}

}  // namespace pl
