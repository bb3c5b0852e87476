#include "platform/engine/Input.h"

#include <algorithm>

namespace pl {

void Input::TouchDown(int finger, Vec2 pos) { touch_events_.push_back({TouchEvent::Kind::Down, finger, pos}); }
void Input::TouchMove(int finger, Vec2 pos) { touch_events_.push_back({TouchEvent::Kind::Move, finger, pos}); }
void Input::TouchUp(int finger, Vec2 pos) { touch_events_.push_back({TouchEvent::Kind::Up, finger, pos}); }
void Input::KeyDown(const std::string& key) { key_events_.push_back({true, key}); }
void Input::KeyUp(const std::string& key) { key_events_.push_back({false, key}); }
void Input::SetMousePosition(Vec2 pos) { mouse_position_ = pos; }

const std::vector<std::string>& Input::KeyNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (char c = 'a'; c <= 'z'; ++c) n.emplace_back(1, c);
    for (char c = '0'; c <= '9'; ++c) n.emplace_back(1, c);
    for (const char* k : {"up", "down", "left", "right", "space", "return", "enter", "escape", "backspace", "tab",
                          "delete", "insert", "home", "end", "pageup", "pagedown", "shift", "left shift",
                          "right shift", "left ctrl", "right ctrl", "left alt", "right alt"})
      n.emplace_back(k);
    for (int f = 1; f <= 12; ++f) n.push_back("f" + std::to_string(f));
    return n;
  }();
  return names;
}

const std::vector<std::string>& Input::PadButtonNames() {
  static const std::vector<std::string> names{
      "a", "b", "x", "y", "back", "guide", "start", "leftstick", "rightstick", "leftshoulder", "rightshoulder",
      "dpup", "dpdown", "dpleft", "dpright", "misc1", "paddle1", "paddle2", "paddle3", "paddle4", "touchpad"};
  return names;
}

bool Input::IsKeyName(const std::string& key) {
  const auto& n = KeyNames();
  return std::find(n.begin(), n.end(), key) != n.end();
}

bool Input::IsPadButtonName(const std::string& button) {
  const auto& n = PadButtonNames();
  return std::find(n.begin(), n.end(), button) != n.end();
}

void Input::ApplyTouchEvents() {
  if (touch_events_.empty()) return;  // most frames bring none: nothing is made for them
  std::set<int> changed;
  std::deque<TouchEvent> later;
  while (!touch_events_.empty()) {
    TouchEvent e = touch_events_.front();
    touch_events_.pop_front();
    auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == e.finger; });
    bool moveMerges = e.kind == TouchEvent::Kind::Move && it != touches_.end() &&
                      (it->phase == TouchPhase::Moved || it->phase == TouchPhase::Stationary);
    if (changed.count(e.finger) && !moveMerges) {
      later.push_back(e);
      continue;
    }
    switch (e.kind) {
      case TouchEvent::Kind::Down:
        if (it == touches_.end()) touches_.push_back({e.finger, e.pos, Vec2(0.0f), TouchPhase::Began});
        break;
      case TouchEvent::Kind::Move:
        if (it != touches_.end() && it->phase != TouchPhase::Began) {
          it->deltaPosition += e.pos - it->position;
          it->position = e.pos;
          it->phase = TouchPhase::Moved;
        } else if (it != touches_.end()) {
          later.push_back(e);
        }
        break;
      case TouchEvent::Kind::Up:
        if (it != touches_.end()) {
          it->deltaPosition += e.pos - it->position;
          it->position = e.pos;
          it->phase = TouchPhase::Ended;
        }
        break;
    }
    changed.insert(e.finger);
  }
  touch_events_ = std::move(later);
}

void Input::ApplyKeyEvents() {
  if (key_events_.empty()) return;
  std::deque<KeyEvent> keys_later;
  std::set<std::string> keys_changed;
  while (!key_events_.empty()) {
    KeyEvent e = key_events_.front();
    key_events_.pop_front();
    if (keys_changed.count(e.key)) {
      keys_later.push_back(e);
      continue;
    }
    keys_changed.insert(e.key);
    if (e.down) {
      if (held_.insert(e.key).second) down_.insert(e.key);
    } else if (held_.erase(e.key)) {
      up_.insert(e.key);
    }
  }
  key_events_ = std::move(keys_later);
}

void Input::BeginFrame() {
  // Touches that ended last frame are gone; the rest are stationary until an event moves them.
  std::erase_if(touches_, [](const Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
  });
  for (Touch& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = Vec2(0.0f);
  }

  ApplyTouchEvents();
  down_.clear();
  up_.clear();
  ApplyKeyEvents();

  typed_ = std::move(typed_pending_);
  typed_pending_.clear();

  // The primary touch drives the pointer, as a phone's first finger does.
  bool was_held = mouse_held_;
  auto primary = std::find_if(touches_.begin(), touches_.end(), [](const Touch& t) { return t.fingerId == 0; });
  if (primary != touches_.end()) {
    mouse_position_ = primary->position;
    mouse_held_ = primary->phase != TouchPhase::Ended && primary->phase != TouchPhase::Canceled;
  } else {
    mouse_held_ = false;
  }
  mouse_down_ = !was_held && mouse_held_;
  mouse_up_ = was_held && !mouse_held_;
}

float Input::GetPadAxis(const std::string& axis) const {
  auto it = pad_axes_.find(axis);
  return it == pad_axes_.end() ? 0.0f : it->second;
}

float Input::GetAxis(const std::string& axis) const {
  auto held = [&](std::initializer_list<const char*> keys) {
    for (const char* k : keys)
      if (held_.count(k)) return true;
    return false;
  };
  float v = 0.0f;
  if (axis == "Horizontal") {
    // Two keys for one direction count once, and opposite directions cancel to 0.
    if (held({"right", "d"})) v += 1.0f;
    if (held({"left", "a"})) v -= 1.0f;
  } else if (axis == "Vertical") {
    if (held({"up", "w"})) v += 1.0f;
    if (held({"down", "s"})) v -= 1.0f;
  }
  return v;
}

}  // namespace pl
