#include "content/models/WorldTextures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

namespace pl {
namespace {

uint32_t Hash(int x, int y, uint32_t seed) {
  // Unsigned arithmetic wraps, so large products and negative coordinates stay well defined.
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

float Unit(int x, int y, uint32_t seed) { return static_cast<float>(Hash(x, y, seed) & 0xffff) / 65535.0f; }

// Value noise that wraps every `period` cells, so the texture tiles.
float Noise(float x, float y, int period, uint32_t seed) {
  int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  float fx = x - x0, fy = y - y0;
  // Flattens the blend's slope at the cell corners so that no creases show: 0.25 becomes about
  // 0.16, while 0.5 stays 0.5.
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  auto at = [&](int i, int j) { return Unit(((i % period) + period) % period, ((j % period) + period) % period, seed); };
  float a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
  return (a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy;
}

// A tiling texture whose pixels `paint` fills when they are first drawn or read.
std::shared_ptr<Texture> Make(const char* name, int w, int h, std::function<void(Texture&)> paint) {
  auto t = std::make_shared<Texture>();
  t->name = name;
  t->width = w;
  t->height = h;
  t->repeat = true;
  t->DrawLater([paint = std::move(paint)](Texture& self) {
    self.rgba.assign(static_cast<size_t>(self.width) * self.height * 4, 255);
    paint(self);
  });
  return t;
}

void Put(Texture& t, int x, int y, float r, float g, float b) {
  uint8_t* p = &t.rgba[(static_cast<size_t>(y) * t.width + x) * 4];
  p[0] = static_cast<uint8_t>(std::clamp(r, 0.0f, 1.0f) * 255.0f + 0.5f);
  p[1] = static_cast<uint8_t>(std::clamp(g, 0.0f, 1.0f) * 255.0f + 0.5f);
  p[2] = static_cast<uint8_t>(std::clamp(b, 0.0f, 1.0f) * 255.0f + 0.5f);
  p[3] = 255;
}

}  // namespace

std::shared_ptr<Texture> WorldTextures::Road(Color asphalt) {
  const int w = 128, h = 256;
  return Make("Road", w, h, [asphalt](Texture& t) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        float u = (x + 0.5f) / w, v = (y + 0.5f) / h;
        float grain = 0.75f * Noise(x * 0.5f, y * 0.5f, 64, 7) + 0.25f * Unit(x, y, 11);
        float patch = Noise(x / 32.0f, y / 32.0f, 4, 3);
        float k = 0.82f + 0.22f * grain + 0.06f * patch;
        // Wheel tracks are darker and smoother.
        float track = std::exp(-std::pow((std::abs(u - 0.5f) - 0.25f) / 0.08f, 2.0f));
        k *= 1.0f - 0.07f * track;
        float r = asphalt.r * k, g = asphalt.g * k, b = asphalt.b * k;
        bool edge = (u > 0.035f && u < 0.065f) || (u > 0.935f && u < 0.965f);
        bool dash = std::abs(u - 0.5f) < 0.012f && std::fmod(v * 2.0f, 1.0f) < 0.5f;
        if (edge || dash) {
          float paint = 0.93f + 0.07f * grain;
          r = g = b = paint;
        }
        Put(t, x, y, r, g, b);
      }
  });
}

std::shared_ptr<Texture> WorldTextures::Facade(Color wall, bool lit) {
  const int n = 64;
  return Make(lit ? "FacadeLit" : "Facade", n, n, [wall, lit](Texture& t) {
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        float u = (x + 0.5f) / n, v = 1.0f - (y + 0.5f) / n;  // v up from the floor
        float grain = 0.94f + 0.06f * Unit(x, y, 5);
        float r = wall.r * grain, g = wall.g * grain, b = wall.b * grain;
        bool frame = u > 0.16f && u < 0.84f && v > 0.26f && v < 0.86f;
        bool glass = u > 0.2f && u < 0.8f && v > 0.3f && v < 0.82f;
        bool sill = u > 0.13f && u < 0.87f && v > 0.22f && v < 0.27f;
        if (sill) r = g = b = 0.85f;
        if (frame) r = g = b = 0.9f;
        if (glass) {
          float sky = 0.25f + 0.35f * (v - 0.3f) / 0.52f;
          bool bar = std::abs(u - 0.5f) < 0.015f;
          if (lit && Unit(1, 1, static_cast<uint32_t>(wall.r * 1000)) > 0.3f) {
            r = 1.0f, g = 0.86f, b = 0.55f;
          } else {
            r = 0.18f + sky * 0.5f, g = 0.25f + sky * 0.6f, b = 0.35f + sky * 0.7f;
          }
          if (bar) r = g = b = 0.85f;
        }
        Put(t, x, y, r, g, b);
      }
  });
}

std::shared_ptr<Texture> WorldTextures::Grain(float strength) {
  const int n = 128;
  return Make("Grain", n, n, [strength](Texture& t) {
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        float g = 0.5f * Noise(x / 16.0f, y / 16.0f, 8, 21) + 0.3f * Noise(x / 4.0f, y / 4.0f, 32, 22) +
                  0.2f * Unit(x, y, 23);
        float k = 1.0f - strength + strength * 2.0f * g * 0.85f;
        Put(t, x, y, k, k, k * 0.99f);
      }
  });
}

}  // namespace pl
