#pragma once

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/Math.h"

namespace pl {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vec2 position{0.0f};  // screen pixels, origin bottom left
  Vec2 deltaPosition{0.0f};
  TouchPhase phase = TouchPhase::Began;
};

// Touches, pointer, keys and tilt. The window and the automation feed events; the engine turns
// them into this frame's state at the start of each frame. Mouse button 0 mirrors touch 0.
class Input {
 public:
  void TouchDown(int finger, Vec2 pos);
  void TouchMove(int finger, Vec2 pos);
  void TouchUp(int finger, Vec2 pos);
  void KeyDown(const std::string& key);
  void KeyUp(const std::string& key);
  void SetMousePosition(Vec2 pos);
  void SetAcceleration(Vec3 a) { acceleration_ = a; }
  void TypeText(const std::string& text) { typed_pending_ += text; }
  // Game controllers: sticks and triggers by their names ("leftx", "lefty", "rightx", "righty"
  // -1..1, "lefttrigger", "righttrigger" 0..1); buttons arrive as keys named "pad <button>"
  // ("pad a", "pad dpleft", "pad rightshoulder", ...).
  void SetPadAxis(const std::string& axis, float value) { pad_axes_[axis] = value; }
  float GetPadAxis(const std::string& axis) const;
  void SetPadCount(int count) { pad_count_ = count; }
  // The names the window gives keys (lower case: "a", "7", "up", "left shift", "f5", ...) and
  // game controller buttons ("a", "dpleft", "rightshoulder", ... without the "pad " prefix).
  static bool IsKeyName(const std::string& key);
  static bool IsPadButtonName(const std::string& button);
  static const std::vector<std::string>& KeyNames();
  static const std::vector<std::string>& PadButtonNames();
  int padCount() const { return pad_count_; }

  // Applies queued events; one state change per finger per frame so a quick tap spans frames.
  void BeginFrame();

  int touchCount() const { return static_cast<int>(touches_.size()); }
  Touch GetTouch(int index) const { return touches_.at(index); }
  const std::vector<Touch>& touches() const { return touches_; }
  Vec2 mousePosition() const { return mouse_position_; }
  bool GetMouseButton(int button) const { return button == 0 && mouse_held_; }
  bool GetMouseButtonDown(int button) const { return button == 0 && mouse_down_; }
  bool GetMouseButtonUp(int button) const { return button == 0 && mouse_up_; }
  bool GetKey(const std::string& key) const { return held_.count(key) > 0; }
  bool GetKeyDown(const std::string& key) const { return down_.count(key) > 0; }
  bool GetKeyUp(const std::string& key) const { return up_.count(key) > 0; }
  // "Horizontal" (left/right, a/d) and "Vertical" (up/down, w/s), -1..1.
  float GetAxis(const std::string& axis) const;
  Vec3 acceleration() const { return acceleration_; }
  // Text typed this frame.
  const std::string& inputString() const { return typed_; }
  bool anyKeyDown() const { return !down_.empty() || mouse_down_; }

 private:
  // This frame's queued touch and key events, applied one change per finger or key a frame
  // (the rest wait for the next); nothing to do when none came.
  void ApplyTouchEvents();
  void ApplyKeyEvents();
  struct TouchEvent {
    enum class Kind { Down, Move, Up } kind;
    int finger;
    Vec2 pos;
  };
  struct KeyEvent {
    bool down;
    std::string key;
  };
  std::deque<TouchEvent> touch_events_;
  std::deque<KeyEvent> key_events_;
  std::vector<Touch> touches_;
  std::set<std::string> held_, down_, up_;
  Vec2 mouse_position_{0.0f};
  bool mouse_held_ = false, mouse_down_ = false, mouse_up_ = false;
  Vec3 acceleration_{0.0f, -1.0f, 0.0f};
  std::map<std::string, float> pad_axes_;
  int pad_count_ = 0;
  std::string typed_, typed_pending_;
};

}  // namespace pl
