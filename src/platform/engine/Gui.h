#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Color.h"

namespace pl {

// A rectangle in screen pixels, origin at the top left (the immediate-mode convention).
struct GuiRect {
  float x = 0, y = 0, width = 0, height = 0;
};

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

struct GuiStyle {
  int fontSize = 0;  // 0: the backend's default size
  Color textColor{1, 1, 1, 1};
  TextAnchor alignment = TextAnchor::UpperLeft;
};

struct GuiSkin {
  GuiStyle label;
  GuiStyle box{0, {1, 1, 1, 1}, TextAnchor::UpperCenter};
  GuiStyle button{0, {1, 1, 1, 1}, TextAnchor::MiddleCenter};
};

struct GuiCommand {
  enum class Kind { Label, Box, Button } kind;
  GuiRect rect;
  std::string text;
  GuiStyle style;
  Color color;  // the Gui::color tint at the time of the call
};

// Where immediate-mode calls go: the recording backend headless, Dear ImGui in the window.
class GuiBackend {
 public:
  virtual ~GuiBackend() = default;
  virtual void BeginPass() {}
  virtual void Draw(const GuiCommand& command) = 0;
  // Whether the button drawn by this command was clicked this frame.
  virtual bool Clicked(const GuiCommand& /*command*/) { return false; }
  virtual void EndPass() {}
};

// Keeps the calls of the latest pass, for tests and the automation.
class RecordingGuiBackend : public GuiBackend {
 public:
  void BeginPass() override { commands_.clear(); }
  void Draw(const GuiCommand& command) override { commands_.push_back(command); }
  const std::vector<GuiCommand>& commands() const { return commands_; }

 private:
  std::vector<GuiCommand> commands_;
};

// The immediate-mode GUI, valid inside OnGUI. Calls go to the current engine's backend.
class Gui {
 public:
  static void Label(GuiRect rect, const std::string& text);
  static void Label(GuiRect rect, const std::string& text, const GuiStyle& style);
  static void Box(GuiRect rect, const std::string& text);
  static bool Button(GuiRect rect, const std::string& text);

  // Tint applied to what is drawn after it is set; reset to white every pass.
  static Color color();
  static void SetColor(Color c);
  static GuiSkin& skin();
};

}  // namespace pl
