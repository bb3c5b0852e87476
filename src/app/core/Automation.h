#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/engine/Log.h"

namespace pl {

class Engine;
class GameObject;
class Selectable;

// Runs automation commands (docs/automation.md) against an engine: one command per line, one
// JSON object per line on `out`. A failing command prints {"error":"..."} and ends a run.
class Automation {
 public:
  // Runs one frame of the program's frame step (the frame, then the store's flush).
  using FrameFn = std::function<void()>;
  // Writes the window's last frame to a PNG file; false with *error set when it can't.
  using ScreenshotFn = std::function<bool(const std::string& file, std::string* error)>;

  // Starts collecting the log for the `log` command.
  Automation(Engine& engine, std::ostream& out, FrameFn frame);
  ~Automation();
  Automation(const Automation&) = delete;
  Automation& operator=(const Automation&) = delete;

  // Installed by the window; without it `screenshot` fails.
  void SetScreenshot(ScreenshotFn screenshot) { screenshot_ = std::move(screenshot); }

  // Runs one line (empty lines and "#" comments do nothing). False when the command failed;
  // its error line has been printed.
  bool Execute(const std::string& line);
  // Runs lines until the input ends, a command fails or the game quits. Returns the exit
  // code: 0, or 1 after a failing command.
  int Run(std::istream& in);
  // True after `quit`, or once the game has asked to quit.
  bool finished() const;

 private:
  struct Token;
  struct Command;
  using Handler = nlohmann::json (Automation::*)(const Command&);
  struct CommandInfo;
  static const std::vector<CommandInfo>& Commands();

  GameObject* ObjectAt(const std::string& path) const;
  void RequireUsable(const Selectable& control, const std::string& kind, const std::string& path) const;
  nlohmann::json RunFrames(int count);
  void Print(const nlohmann::json& line);

  nlohmann::json Frames(const Command& c);
  nlohmann::json Wait(const Command& c);
  nlohmann::json Scene(const Command& c);
  nlohmann::json Load(const Command& c);
  nlohmann::json Press(const Command& c);
  nlohmann::json SetToggle(const Command& c);
  nlohmann::json SetSlider(const Command& c);
  nlohmann::json SetInput(const Command& c);
  nlohmann::json Call(const Command& c);
  nlohmann::json GetText(const Command& c);
  nlohmann::json GetActive(const Command& c);
  nlohmann::json GetColor(const Command& c);
  nlohmann::json GetPose(const Command& c);
  nlohmann::json GetValue(const Command& c);
  nlohmann::json GetCamera(const Command& c);
  nlohmann::json GetPref(const Command& c);
  nlohmann::json GetPrefs(const Command& c);
  nlohmann::json SetPref(const Command& c);
  nlohmann::json GetLog(const Command& c);
  nlohmann::json MoveClock(const Command& c);
  nlohmann::json Pause(const Command& c);
  nlohmann::json Focus(const Command& c);
  nlohmann::json TouchEvent(const Command& c);
  nlohmann::json Tap(const Command& c);
  nlohmann::json Key(const Command& c);
  nlohmann::json Pad(const Command& c);
  nlohmann::json Screenshot(const Command& c);
  nlohmann::json Quit(const Command& c);
  // Platform services of the simulator (AutomationServices.cpp).
  nlohmann::json AdNetwork(const Command& c);
  nlohmann::json Consent(const Command& c);
  nlohmann::json Shop(const Command& c);
  nlohmann::json Services(const Command& c);

  Engine& engine_;
  std::ostream& out_;
  FrameFn frame_;
  ScreenshotFn screenshot_;
  LogCapture log_;
  bool quit_ = false;
};

}  // namespace pl
