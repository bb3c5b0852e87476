/*
 * Turns immediate-mode GUI calls into commands for the current engine's backend. Tint and skin are
 * held by the engine, so a change affects the calls that follow it.
 */
#include "platform/engine/Gui.h"

#include "platform/engine/Engine.h"

namespace pl {
namespace {
void Emit(GuiCommand::Kind kind, GuiRect rect, const std::string& text, const GuiStyle& style) {
  Engine& e = Engine::Current();
  // The tint is read at each call, so a later SetColor leaves this command as it was.
  e.guiBackend().Draw({kind, rect, text, style, e.guiColor()});
}
}  // namespace

void Gui::Label(GuiRect rect, const std::string& text) { Emit(GuiCommand::Kind::Label, rect, text, skin().label); }
void Gui::Label(GuiRect rect, const std::string& text, const GuiStyle& style) {
  Emit(GuiCommand::Kind::Label, rect, text, style);
}
void Gui::Box(GuiRect rect, const std::string& text) { Emit(GuiCommand::Kind::Box, rect, text, skin().box); }

bool Gui::Button(GuiRect rect, const std::string& text) {
  Engine& e = Engine::Current();
  GuiCommand cmd{GuiCommand::Kind::Button, rect, text, skin().button, e.guiColor()};
  // Draw comes first, since Clicked asks about the button this same command drew.
  e.guiBackend().Draw(cmd);
  return e.guiBackend().Clicked(cmd);
}

Color Gui::color() { return Engine::Current().guiColor(); }
void Gui::SetColor(Color c) { Engine::Current().guiColor() = c; }
GuiSkin& Gui::skin() { return Engine::Current().guiSkin(); }

}  // namespace pl
