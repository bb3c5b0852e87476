#pragma once

#include <map>
#include <string>

#include "platform/engine/Color.h"
#include "platform/engine/Gui.h"
#include "platform/engine/Math.h"

struct ImDrawList;
struct ImVec2;

namespace pl {
class Canvas;
class Engine;
class GameObject;
class Graphic;
class Selectable;
}  // namespace pl

namespace pl::render {

class FontSet;
class GpuCache;

// Draws the engine's UI canvases (images, raw images, texts, sliders, toggles, input fields)
// into a Dear ImGui draw list, in sorting order and then hierarchy order.
class UiRenderer {
 public:
  UiRenderer(FontSet& fonts, GpuCache& cache) : fonts_(fonts), cache_(cache) {}
  void Draw(Engine& engine, ImDrawList* list, int screenWidth, int screenHeight);
  int drawCalls() const { return draw_calls_; }

  // Draws text in a box (pixels, y down) as the UI and the immediate-mode pass both do.
  static void DrawText(ImDrawList* list, const FontSet& fonts, const std::string& text, const GuiRect& box,
                       float pixels, bool bold, TextAnchor anchor, Color color, bool wrap = true);

 private:
  void DrawNode(GameObject* go, const Canvas& canvas, ImDrawList* list);
  GuiRect ScreenRect(GameObject* go, const Canvas& canvas) const;
  Color Tinted(const Graphic* g) const;
  // True when the object is turned in the canvas plane; fills the turned box's screen corners
  // (top left, top right, bottom right, bottom left) when asked.
  bool RotatedCorners(GameObject* go, const Canvas& canvas, float* angle, ImVec2* corners = nullptr) const;

  FontSet& fonts_;
  GpuCache& cache_;
  std::map<const Graphic*, const Selectable*> tints_;
  int sw_ = 0, sh_ = 0;
  float scale_ = 1.0f;
  double time_ = 0.0;
  int draw_calls_ = 0;
};

}  // namespace pl::render
