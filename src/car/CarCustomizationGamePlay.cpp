#include "car/CarCustomizationGamePlay.h"

#include <cmath>
#include <optional>

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/graphics/Camera.h"

namespace pl {
namespace {

// Where the main camera shows a world point, in pixels from the bottom left; nullopt behind it.
std::optional<Vec2> ScreenPoint(Vec3 world, int width, int height) {
  Camera* camera = Camera::main();
  if (!camera || width <= 0 || height <= 0) return std::nullopt;
  Transform* t = camera->transform();
  Vec3 local = glm::inverse(t->rotation()) * (world - t->position());
  if (local.z <= camera->nearClipPlane) return std::nullopt;
  float aspect = static_cast<float>(width) / static_cast<float>(height);
  float x, y;
  if (camera->orthographic) {
    float size = std::abs(camera->orthographicSize);
    x = local.x / (size * aspect);
    y = local.y / size;
  } else {
    float tanHalf = std::tan(glm::radians(camera->fieldOfView) * 0.5f);
    x = local.x / (local.z * tanHalf * aspect);
    y = local.y / (local.z * tanHalf);
  }
  return Vec2((x + 1.0f) * 0.5f * width, (y + 1.0f) * 0.5f * height);
}

// The immediate-mode pass has no text measuring; this is the box a line of text needs.
Vec2 BoxSize(const std::string& text, int fontSize) {
  return {0.55f * fontSize * static_cast<float>(text.size()) + 8.0f, 1.4f * fontSize + 4.0f};
}

}  // namespace

void CarCustomizationGamePlay::Start() {
  if (messagePermanent) messageDuration_ = 1.0f;
}

void CarCustomizationGamePlay::OnGUI() {
  if (messageDuration_ <= 0.0f) return;
  Engine& e = engine();
  if (!messagePermanent) messageDuration_ -= e.time().deltaTime();
  int width = e.app().screenWidth;
  int height = e.app().screenHeight;
  auto anchor = ScreenPoint(transform()->position() + worldOffset, width, height);
  if (!anchor) return;
  // The anchor is worked out afresh from the object each pass: fed back into itself it would
  // drift by a tenth of the box every frame.
  boxPosition = {anchor->x - 0.1f * boxW, static_cast<float>(height) - anchor->y - 0.5f * boxH};

  GuiSkin saved = Gui::skin();
  Gui::skin() = guiSkin;
  GuiStyle& style = Gui::skin().box;
  style.fontSize = kBoxFontSize;
  style.textColor = color;
  Vec2 size = BoxSize(text, kBoxFontSize);
  Gui::Box({boxPosition.x - 0.5f * size.x * offsetX, boxPosition.y + offsetY, size.x, size.y}, text);
  Gui::skin() = saved;
}

}  // namespace pl
