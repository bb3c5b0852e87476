#include "content/common/UiIcons.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/engine/Math.h"
#include "platform/engine/ui/Texture.h"

namespace pl {
namespace {

// Signed distances in icon units (the picture spans -1..1, y up); negative inside.
float Circle(Vec2 p, Vec2 c, float r) { return glm::length(p - c) - r; }

// The half size includes the rounding: the box is shrunk by it, measured, then grown back. Half
// sizes 0.7 and 0.45 with rounding 0.16 give -0.45 at the centre, the distance to the nearer edge.
// The rounding must not exceed the smaller half size.
float Box(Vec2 p, Vec2 c, Vec2 half, float round) {
  Vec2 d = glm::abs(p - c) - half + Vec2(round);
  return glm::length(glm::max(d, Vec2(0.0f))) + std::min(std::max(d.x, d.y), 0.0f) - round;
}

float Segment(Vec2 p, Vec2 a, Vec2 b, float r) {
  Vec2 pa = p - a, ba = b - a;
  // Finds the nearest point along the stroke, clamped to its ends so that they come out round. The
  // two ends must differ, or this divides by zero.
  float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
  return glm::length(pa - ba * h) - r;
}

// A convex polygon given counter-clockwise.
float Polygon(Vec2 p, std::initializer_list<Vec2> pts) {
  std::vector<Vec2> v(pts);
  float d = -1e9f;
  for (size_t i = 0; i < v.size(); ++i) {
    Vec2 a = v[i], b = v[(i + 1) % v.size()];
    Vec2 e = glm::normalize(b - a);
    // Points outward only for counter-clockwise corners. With the order reversed no point would
    // come out negative, and the shape would vanish.
    Vec2 n(e.y, -e.x);
    d = std::max(d, glm::dot(p - a, n));
  }
  return d;
}

float Union(float a, float b) { return std::min(a, b); }
// Removes b from a: negating b swaps its inside and outside, and the maximum keeps only points
// inside both.
float Cut(float a, float b) { return std::max(a, -b); }

float Shape(UiIcons::Glyph g, Vec2 p) {
  using G = UiIcons::Glyph;
  switch (g) {
    case G::ArrowLeft: return Polygon(p, {{-0.72f, 0.0f}, {0.45f, -0.72f}, {0.45f, 0.72f}}) - 0.06f;
    case G::ArrowRight: return Polygon(p, {{0.72f, 0.0f}, {-0.45f, 0.72f}, {-0.45f, -0.72f}}) - 0.06f;
    case G::Play: return Polygon(p, {{0.6f, 0.0f}, {-0.4f, 0.6f}, {-0.4f, -0.6f}}) - 0.04f;
    case G::Brake: {
      // A wide pedal pad with grip ribs.
      float d = Box(p, {0, 0.05f}, {0.7f, 0.45f}, 0.16f);
      for (float y : {-0.2f, 0.05f, 0.3f}) d = Cut(d, Box(p, {0, y}, {0.5f, 0.045f}, 0.04f));
      return Union(d, Box(p, {0, -0.62f}, {0.12f, 0.18f}, 0.05f));
    }
    case G::Gas: {
      // A tall, narrow pedal with ribs.
      float d = Box(p, {0, 0.08f}, {0.38f, 0.76f}, 0.14f);
      for (float y : {-0.4f, -0.1f, 0.2f, 0.5f}) d = Cut(d, Box(p, {0, y}, {0.24f, 0.05f}, 0.04f));
      return d;
    }
    case G::Handbrake: {
      // The parking-brake sign: a circle with a "P" inside a ring of arcs.
      float ring = std::abs(Circle(p, {0, 0}, 0.7f)) - 0.08f;
      ring = Cut(ring, Box(p, {0.0f, 0.0f}, {1.0f, 0.16f}, 0.0f));
      float stem = Box(p, {-0.16f, 0.0f}, {0.07f, 0.42f}, 0.02f);
      float bowl = std::abs(Circle(p, {0.04f, 0.17f}, 0.2f)) - 0.07f;
      bowl = Cut(bowl, Box(p, {-0.2f, 0.17f}, {0.2f, 0.35f}, 0.0f));
      float bars = Union(Box(p, {-0.06f, 0.37f}, {0.1f, 0.07f}, 0.0f), Box(p, {-0.06f, -0.03f}, {0.1f, 0.07f}, 0.0f));
      return Union(Union(ring, stem), Union(bowl, bars));
    }
    case G::Nitro: {
      // A flame: a teardrop with a cut-out core.
      float outer = Union(Circle(p, {0, -0.3f}, 0.45f), Polygon(p, {{-0.43f, -0.2f}, {0.43f, -0.2f}, {0.05f, 0.85f}}));
      // Two tongues licking up beside the main one.
      outer = Union(outer, Polygon(p, {{-0.45f, -0.3f}, {-0.15f, -0.05f}, {-0.55f, 0.45f}}));
      outer = Union(outer, Polygon(p, {{0.15f, -0.05f}, {0.45f, -0.3f}, {0.5f, 0.3f}}));
      float inner = Union(Circle(p, {0, -0.38f}, 0.2f), Polygon(p, {{-0.19f, -0.35f}, {0.19f, -0.35f}, {0.02f, 0.2f}}));
      return Cut(outer, inner);
    }
    case G::SteeringWheel: {
      float rim = std::abs(Circle(p, {0, 0}, 0.72f)) - 0.11f;
      float hub = Circle(p, {0, 0}, 0.2f);
      float spokes = Union(Segment(p, {-0.7f, 0.05f}, {0.7f, 0.05f}, 0.08f), Segment(p, {0, 0}, {0, -0.7f}, 0.09f));
      return Union(Union(rim, hub), spokes);
    }
    case G::Pause: return Union(Box(p, {-0.3f, 0}, {0.16f, 0.62f}, 0.05f), Box(p, {0.3f, 0}, {0.16f, 0.62f}, 0.05f));
    case G::Reset: {
      // A ring open at the top right with an arrow head closing it: go round again.
      float ring = std::abs(Circle(p, {0, -0.05f}, 0.55f)) - 0.1f;
      ring = Cut(ring, Polygon(p, {{0.0f, -0.05f}, {1.0f, 0.2f}, {1.0f, 1.0f}, {0.1f, 1.0f}}));
      return Union(ring, Polygon(p, {{0.05f, 0.25f}, {0.45f, 0.72f}, {0.05f, 0.95f}}) - 0.02f);
    }
    case G::Camera: {
      float body = Box(p, {0, -0.08f}, {0.75f, 0.48f}, 0.12f);
      float top = Box(p, {-0.15f, 0.45f}, {0.25f, 0.12f}, 0.05f);
      float lens = std::abs(Circle(p, {0, -0.08f}, 0.3f)) - 0.07f;
      return Union(Cut(Union(body, top), Circle(p, {0, -0.08f}, 0.3f)), lens);
    }
  }
  return 1.0f;
}

}  // namespace

const char* UiIcons::Name(Glyph g) {
  switch (g) {
    case Glyph::ArrowLeft: return "IconArrowLeft";
    case Glyph::ArrowRight: return "IconArrowRight";
    case Glyph::Brake: return "IconBrake";
    case Glyph::Gas: return "IconGas";
    case Glyph::Handbrake: return "IconHandbrake";
    case Glyph::Nitro: return "IconNitro";
    case Glyph::SteeringWheel: return "IconSteeringWheel";
    case Glyph::Play: return "IconPlay";
    case Glyph::Camera: return "IconCamera";
    case Glyph::Pause: return "IconPause";
    case Glyph::Reset: return "IconReset";
  }
  return "Icon";
}

std::shared_ptr<Sprite> UiIcons::Make(Glyph glyph, int pixels) {
  const int n = std::clamp(pixels, 16, 512);
  auto texture = std::make_shared<Texture>();
  texture->name = Name(glyph);
  texture->width = texture->height = n;
  // The outline is rasterised when the icon is first drawn or read.
  texture->DrawLater([glyph, n](Texture& t) {
    t.rgba.assign(static_cast<size_t>(n) * n * 4, 255);
    const float unit = 2.0f / static_cast<float>(n);
    for (int y = 0; y < n; ++y) {
      for (int x = 0; x < n; ++x) {
        Vec2 p(-1.0f + (x + 0.5f) * unit, 1.0f - (y + 0.5f) * unit);
        float d = Shape(glyph, p);
        float alpha = std::clamp(0.5f - d / unit, 0.0f, 1.0f);
        t.rgba[(static_cast<size_t>(y) * n + x) * 4 + 3] = static_cast<uint8_t>(alpha * 255.0f + 0.5f);
      }
    }
  });
  auto sprite = std::make_shared<Sprite>();
  sprite->name = texture->name;
  sprite->texture = std::move(texture);
  return sprite;
}

}  // namespace pl
