/*
 * Draws immediate-mode GUI commands as rectangles and text in Dear ImGui's foreground list and
 * answers clicks from its mouse state. Draw and Clicked do nothing unless the shared flag says a
 * frame is open. A button's pressed look and its click use the same rectangle test.
 */
#include "platform/render/internal/DrawColor.h"
#include "platform/render/internal/ImGuiGuiBackend.h"

#include <imgui.h>

#include <algorithm>

#include "platform/render/internal/UiRenderer.h"

namespace pl::render {
namespace {

// Edges count as inside, so a point on the border of two touching rectangles is in both.
bool Inside(const GuiRect& r, ImVec2 p) { return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height; }

}  // namespace

void ImGuiGuiBackend::Draw(const GuiCommand& cmd) {
  if (!*frame_open_) return;
  ImDrawList* list = ImGui::GetForegroundDrawList();
  const GuiRect& r = cmd.rect;
  ImVec2 a(r.x, r.y), b(r.x + r.width, r.y + r.height);
  float px = cmd.style.fontSize > 0 ? static_cast<float>(cmd.style.fontSize) : kDefaultFontSize;
  Color ink = Tint(cmd.style.textColor, cmd.color);
  // Padding for boxes and buttons: a 100 x 30 button leaves 92 x 24 for its text. Labels use the
  // full rectangle.
  GuiRect inner{r.x + 4.0f, r.y + 3.0f, r.width - 8.0f, r.height - 6.0f};
  switch (cmd.kind) {
    case GuiCommand::Kind::Label:
      UiRenderer::DrawText(list, fonts_, cmd.text, r, px, false, cmd.style.alignment, ink);
      break;
    case GuiCommand::Kind::Box:
      list->AddRectFilled(a, b, PackColor(Tint({0.06f, 0.07f, 0.09f, 0.78f}, cmd.color)), 6.0f);
      list->AddRect(a, b, PackColor(Tint({1, 1, 1, 0.12f}, cmd.color)), 6.0f);
      UiRenderer::DrawText(list, fonts_, cmd.text, inner, px, false, cmd.style.alignment, ink);
      break;
    case GuiCommand::Kind::Button: {
      const ImGuiIO& io = ImGui::GetIO();
      bool hover = Inside(r, io.MousePos);
      // The press must have begun here; dragging in with the button down only shows the hover
      // colour.
      bool held = hover && io.MouseDown[0] && Inside(r, io.MouseClickedPos[0]);
      Color face = held ? Color{0.2f, 0.21f, 0.25f, 0.95f} : hover ? Color{0.3f, 0.32f, 0.37f, 0.95f} : Color{0.24f, 0.25f, 0.3f, 0.92f};
      list->AddRectFilled(a, b, PackColor(Tint(face, cmd.color)), 6.0f);
      list->AddRect(a, b, PackColor(Tint({1, 1, 1, 0.18f}, cmd.color)), 6.0f);
      UiRenderer::DrawText(list, fonts_, cmd.text, inner, px, false, cmd.style.alignment, ink);
      break;
    }
  }
}

bool ImGuiGuiBackend::Clicked(const GuiCommand& cmd) {
  if (!*frame_open_) return false;
  const ImGuiIO& io = ImGui::GetIO();
  // The press position outlasts the release, so both ends of the click can be checked.
  return io.MouseReleased[0] && Inside(cmd.rect, io.MousePos) && Inside(cmd.rect, io.MouseClickedPos[0]);
}

}  // namespace pl::render
