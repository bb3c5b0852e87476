#include "platform/render/internal/DrawColor.h"
#include "platform/render/internal/UiRenderer.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/Transform.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/Toggle.h"
#include "platform/render/internal/FontSet.h"
#include "platform/render/internal/GpuCache.h"
#include "platform/render/internal/TextLayout.h"

namespace pl::render {
namespace {

// Widened to pointer size first, because ImTextureID is cast here as a pointer while a GL name is
// a plain unsigned int.
ImTextureID Id(unsigned int texture) { return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture)); }

float Luma(Color c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }

// A card's soft shadow, 3 pixels under the rounded rectangle a..b: `alpha` out to a pixel beyond
// the card's edge, fading to nothing 5.5 pixels further out. One blended layer: the area under
// the card is filled once and the fade is a strip between two outlines of the same corners.
void AddSoftShadow(ImDrawList* list, ImVec2 a, ImVec2 b, float rounding, float alpha) {
  constexpr int kArcSteps = 6;           // segments of each corner's quarter circle
  constexpr int kRim = 4 * (kArcSteps + 1);  // points on one outline
  constexpr float kInner = 1.0f, kOuter = 6.5f, kDrop = 3.0f;
  const ImVec2 uv = ImGui::GetFontTexUvWhitePixel();
  const ImU32 dark = IM_COL32(0, 0, 0, static_cast<int>(std::lround(255.0f * std::clamp(alpha, 0.0f, 1.0f))));
  const ImU32 clear = IM_COL32(0, 0, 0, 0);
  // Corner centres from the top left, clockwise on screen, and the angle each arc starts at.
  const ImVec2 centres[4] = {{a.x + rounding, a.y + rounding + kDrop}, {b.x - rounding, a.y + rounding + kDrop},
                             {b.x - rounding, b.y - rounding + kDrop}, {a.x + rounding, b.y - rounding + kDrop}};
  const float kQuarter = 1.5707963f;
  list->PrimReserve((kRim - 2) * 3 + kRim * 6, kRim * 2);
  const unsigned int base = list->_VtxCurrentIdx;
  for (int c = 0; c < 4; ++c) {
    for (int k = 0; k <= kArcSteps; ++k) {
      float t = kQuarter * static_cast<float>(c + 2) + kQuarter * static_cast<float>(k) / kArcSteps;
      ImVec2 d(std::cos(t), std::sin(t));
      list->PrimWriteVtx(ImVec2(centres[c].x + d.x * (rounding + kInner), centres[c].y + d.y * (rounding + kInner)), uv, dark);
      list->PrimWriteVtx(ImVec2(centres[c].x + d.x * (rounding + kOuter), centres[c].y + d.y * (rounding + kOuter)), uv, clear);
    }
  }
  auto idx = [&](int point, int outer) { return static_cast<ImDrawIdx>(base + 2 * point + outer); };
  for (int i = 1; i + 1 < kRim; ++i) {
    list->PrimWriteIdx(idx(0, 0));
    list->PrimWriteIdx(idx(i, 0));
    list->PrimWriteIdx(idx(i + 1, 0));
  }
  for (int i = 0; i < kRim; ++i) {
    int j = (i + 1) % kRim;
    list->PrimWriteIdx(idx(i, 0));
    list->PrimWriteIdx(idx(i, 1));
    list->PrimWriteIdx(idx(j, 1));
    list->PrimWriteIdx(idx(i, 0));
    list->PrimWriteIdx(idx(j, 1));
    list->PrimWriteIdx(idx(j, 0));
  }
}

}  // namespace

void UiRenderer::DrawText(ImDrawList* list, const FontSet& fonts, const std::string& text, const GuiRect& box,
                          float pixels, bool bold, TextAnchor anchor, Color color, bool wrap) {
  if (text.empty() || color.a <= 0.0f || pixels < 1.0f) return;
  ImFont* font = fonts.Pick(pixels, bold);
  auto measure = [&](std::string_view s) {
    return font->CalcTextSizeA(pixels, FLT_MAX, 0.0f, s.data(), s.data() + s.size()).x;
  };
  // A box narrower than one glyph would wrap every letter; let the text overflow instead.
  bool canWrap = wrap && box.width > pixels;
  // The largest size's glyphs live in an atlas of their own.
  const ImTextureID glyphs = font->ContainerAtlas->TexID;
  const bool ownTexture = glyphs != list->_CmdHeader.TextureId;
  if (ownTexture) list->PushTextureID(glyphs);
  for (const TextLine& line : TextLayout::Layout(text, box, pixels * 1.15f, anchor, canWrap, measure)) {
    if (line.text.empty()) continue;
    ImVec2 pos(std::round(line.position.x), std::round(line.position.y + pixels * 0.075f));
    list->AddText(font, pixels, pos, PackColor(color), line.text.c_str());
  }
  if (ownTexture) list->PopTextureID();
}

// The upper canvas corner becomes the top edge: on a 600-pixel screen, hi.y of 500 gives y 100. An
// object without a RectTransform gets an empty rectangle.
GuiRect UiRenderer::ScreenRect(GameObject* go, const Canvas& canvas) const {
  auto* rt = go->GetComponent<RectTransform>();
  if (!rt) return {};
  Rect r = rt->CanvasRect();
  Vec2 lo = canvas.ToScreen({r.x, r.y}, sw_, sh_);
  Vec2 hi = canvas.ToScreen({r.x + r.width, r.y + r.height}, sw_, sh_);
  return {lo.x, static_cast<float>(sh_) - hi.y, hi.x - lo.x, hi.y - lo.y};
}

// With null corners this is just a test for rotation, though angle is still written and must not
// be null.
bool UiRenderer::RotatedCorners(GameObject* go, const Canvas& canvas, float* angle, ImVec2* corners) const {
  auto* rt = go->GetComponent<RectTransform>();
  if (!rt) return false;
  // Undoing the canvas's own rotation leaves the turn within its plane, so a tilted canvas does
  // not make every element count as rotated.
  Quat q = glm::inverse(canvas.transform()->rotation()) * go->transform()->rotation();
  Vec3 x = q * Vec3(1, 0, 0);
  *angle = std::atan2(x.y, x.x);
  if (std::abs(*angle) < 1e-4f) return false;
  if (!corners) return true;
  Rect r = rt->CanvasRect();
  Vec2 pivot{r.x + r.width * rt->pivot.x, r.y + r.height * rt->pivot.y};
  float cs = std::cos(*angle), sn = std::sin(*angle);
  // Top left, top right, bottom right, bottom left on screen (canvas y is up).
  Vec2 local[4] = {{r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}, {r.x, r.y}};
  for (int i = 0; i < 4; ++i) {
    Vec2 d = local[i] - pivot;
    // Rotation happens in canvas space, where y is up, so a positive angle turns
    // counter-clockwise: at 90 degrees an offset of (10, 0) becomes (0, 10).
    Vec2 p = pivot + Vec2(d.x * cs - d.y * sn, d.x * sn + d.y * cs);
    Vec2 s = canvas.ToScreen(p, sw_, sh_);
    corners[i] = ImVec2(s.x, static_cast<float>(sh_) - s.y);
  }
  return true;
}

// A graphic that no control targets keeps its plain colour.
Color UiRenderer::Tinted(const Graphic* g) const {
  auto it = tints_.find(g);
  return it == tints_.end() ? g->color : Tint(g->color, it->second->CurrentTint());
}

void UiRenderer::Draw(Engine& engine, ImDrawList* list, int screenWidth, int screenHeight) {
  sw_ = screenWidth;
  sh_ = screenHeight;
  time_ = engine.time().realtimeSinceStartup();
  draw_calls_ = 0;
  // Rebuilt on each call because the map holds raw pointers, which must not outlive the objects
  // they came from. If two controls share a graphic, the later one found sets the tint.
  tints_.clear();
  for (Selectable* s : engine.FindObjectsOfType<Selectable>()) {
    const Graphic* target = s->targetGraphic.get();
    // A control without a chosen target tints the graphic on its own object, as a new one does.
    if (!target && !s->targetGraphic.assigned()) target = s->gameObject()->GetComponent<Graphic>();
    if (target) tints_[target] = s;
  }

  std::vector<Canvas*> roots;
  for (Canvas* c : engine.FindObjectsOfType<Canvas>()) {
    Transform* p = c->transform()->parent();
    // A nested canvas is reached by its parent's walk, so listing it here as well would draw it
    // twice.
    if (c->enabled && !(p && p->gameObject()->GetComponentInParent<Canvas>())) roots.push_back(c);
  }
  // Lower orders are drawn first and end up underneath; the stable sort keeps equal ones in the
  // order they were found.
  std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  for (Canvas* c : roots) {
    scale_ = c->ScaleFactor(sw_, sh_);
    DrawNode(c->gameObject(), *c, list);
  }
  // ImGui merges neighbouring primitives that share a texture and clip rectangle, so this counts
  // batches in the whole list, not elements.
  draw_calls_ = list->CmdBuffer.Size;
}

void UiRenderer::DrawNode(GameObject* go, const Canvas& canvas, ImDrawList* list) {
  if (!go->activeInHierarchy()) return;
  GuiRect r = ScreenRect(go, canvas);
  ImVec2 a(r.x, r.y), b(r.x + r.width, r.y + r.height);
  auto* field = go->GetComponent<InputField>();

  if (auto* img = go->GetComponent<Image>(); img && img->enabled && go->GetComponent<RectTransform>()) {
    Color c = Tinted(img);
    float angle = 0.0f;
    if (RotatedCorners(go, canvas, &angle) && c.a > 0.0f) {
      // Turned elements (needles, pointers) draw as a quad about their pivot; no rounding.
      ImVec2 q[4];
      RotatedCorners(go, canvas, &angle, q);
      GpuTexture* tex = img->sprite && img->sprite->texture ? cache_.TextureFor(*img->sprite->texture) : nullptr;
      if (tex) list->AddImageQuad(Id(tex->texture), q[0], q[1], q[2], q[3], ImVec2(0, 0), ImVec2(1, 0), ImVec2(1, 1),
                                  ImVec2(0, 1), PackColor(c));
      else list->AddQuadFilled(q[0], q[1], q[2], q[3], PackColor(c));
      for (Transform* child : go->transform()->children()) DrawNode(child->gameObject(), canvas, list);
      return;
    }
    float rounding = std::min(img->cornerRadius * scale_, std::min(r.width, r.height) * 0.5f);
    float fill = img->type == Image::Type::Filled ? std::clamp(img->fillAmount, 0.0f, 1.0f) : 1.0f;
    ImVec2 bf(a.x + (b.x - a.x) * fill, b.y);
    GpuTexture* tex = img->sprite && img->sprite->texture ? cache_.TextureFor(*img->sprite->texture) : nullptr;
    if (c.a > 0.0f && fill > 0.0f) {
      // Solid rounded panels get a soft shadow underneath, so they read as cards over the scene.
      if (!tex && rounding > 2.0f && c.a > 0.6f && r.width > 40.0f && r.height > 30.0f) {
        // As dark as four layers of 16 / 255 black over each other, where it is darkest.
        const float layer = std::floor(16.0f * c.a) / 255.0f;
        AddSoftShadow(list, a, bf, rounding, 1.0f - std::pow(1.0f - layer, 4.0f));
      }
      if (tex) {
        ImVec2 uv1(fill, 1.0f);
        if (tex->renderTarget) list->AddImageRounded(Id(tex->texture), a, bf, ImVec2(0, 1), ImVec2(fill, 0), PackColor(c), rounding);
        else list->AddImageRounded(Id(tex->texture), a, bf, ImVec2(0, 0), uv1, PackColor(c), rounding);
      } else {
        list->AddRectFilled(a, bf, PackColor(c), rounding);
      }
    }
  }
  if (auto* raw = go->GetComponent<RawImage>(); raw && raw->enabled && raw->texture) {
    Color c = Tinted(raw);
    if (GpuTexture* tex = cache_.TextureFor(*raw->texture); tex && c.a > 0.0f) {
      // Render targets keep their rows bottom first, pictures top first.
      const Rect& uv = raw->uvRect;
      float top = uv.y + uv.height, bottom = uv.y;
      if (!tex->renderTarget) {
        top = 1.0f - top;
        bottom = 1.0f - bottom;
      }
      list->AddImage(Id(tex->texture), a, b, ImVec2(uv.x, top), ImVec2(uv.x + uv.width, bottom), PackColor(c));
    }
  }
  if (auto* slider = go->GetComponent<Slider>()) {
    // A slider the player cannot move is a progress bar: no handle, the fill at full colour.
    const bool bar = !slider->interactable;
    Color tint = bar ? Color{1, 1, 1, 1} : slider->CurrentTint();
    float h = std::min(r.height * 0.3f, 10.0f * scale_);
    float cy = r.y + r.height * 0.5f;
    float radius = std::min(r.height * 0.5f, 15.0f * scale_);
    float inset = bar ? h * 0.5f : radius;
    float x0 = r.x + inset, x1 = r.x + r.width - inset;
    float n = std::clamp(slider->normalizedValue(), 0.0f, 1.0f);
    float hx = x0 + (x1 - x0) * n;
    list->AddRectFilled(ImVec2(x0, cy - h * 0.5f), ImVec2(x1, cy + h * 0.5f), PackColor(Tint({0.2f, 0.22f, 0.26f, 0.95f}, tint)), h);
    list->AddRectFilled(ImVec2(x0, cy - h * 0.5f), ImVec2(hx, cy + h * 0.5f), PackColor(Tint({0.95f, 0.62f, 0.1f, 1}, tint)), h);
    if (!bar) {
      list->AddCircleFilled(ImVec2(hx, cy + 2.0f), radius, IM_COL32(0, 0, 0, 60), 32);
      list->AddCircleFilled(ImVec2(hx, cy), radius, PackColor(Tint({0.97f, 0.97f, 0.98f, 1}, tint)), 32);
    }
  }
  if (auto* toggle = go->GetComponent<Toggle>()) {
    // A toggle without a check mark object of its own gets a box and a tick.
    if (!toggle->graphic.assigned()) {
      Color tint = toggle->CurrentTint();
      float s = std::min(r.width, r.height) * 0.8f;
      ImVec2 c0(r.x + (r.height - s) * 0.5f, r.y + (r.height - s) * 0.5f), c1(c0.x + s, c0.y + s);
      if (!go->GetComponent<Graphic>()) list->AddRectFilled(c0, c1, PackColor(Tint({0.2f, 0.22f, 0.26f, 1}, tint)), s * 0.2f);
      if (toggle->isOn()) {
        ImVec2 p[3] = {{c0.x + s * 0.22f, c0.y + s * 0.52f}, {c0.x + s * 0.42f, c0.y + s * 0.72f}, {c0.x + s * 0.78f, c0.y + s * 0.28f}};
        list->AddPolyline(p, 3, PackColor(Tint({0.95f, 0.62f, 0.1f, 1}, tint)), 0, std::max(2.0f, s * 0.12f));
      }
    }
  }
  if (field) {
    float px = std::clamp(r.height * 0.5f, 10.0f, 40.0f * scale_);
    Color bg = field->GetComponent<Graphic>() ? field->GetComponent<Graphic>()->color : Color{0, 0, 0, 1};
    Color ink = Luma(bg) > 0.55f ? Color{0.08f, 0.08f, 0.1f, 1} : Color{0.96f, 0.96f, 0.97f, 1};
    GuiRect box{r.x + px * 0.5f, r.y, r.width - px, r.height};
    DrawText(list, fonts_, field->text(), box, px, false, TextAnchor::MiddleLeft, ink, false);
    if (field->focused && std::fmod(time_, 1.0) < 0.55) {
      ImFont* font = fonts_.Pick(px, false);
      float w = font->CalcTextSizeA(px, FLT_MAX, 0.0f, field->text().c_str()).x;
      float x = box.x + std::min(w, box.width) + 2.0f;
      list->AddLine(ImVec2(x, r.y + r.height * 0.22f), ImVec2(x, r.y + r.height * 0.78f), PackColor(ink), std::max(1.5f, px * 0.08f));
    }
  }
  if (auto* text = go->GetComponent<Text>(); text && text->enabled) {
    // Under an input field a text is its placeholder, shown while the field is empty.
    auto* parentField = go->transform()->parent() ? go->transform()->parent()->gameObject()->GetComponent<InputField>() : nullptr;
    if (!parentField || parentField->text().empty())
      DrawText(list, fonts_, text->text, r, static_cast<float>(text->fontSize) * scale_, text->bold, text->alignment,
               Tinted(text));
  }
  for (Transform* child : go->transform()->children()) DrawNode(child->gameObject(), canvas, list);
}

}  // namespace pl::render
