#include "content/models/ModelIcons.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "content/models/CarModelBuilder.h"
#include "content/models/WheelModelBuilder.h"
#include "platform/engine/Engine.h"
#include "platform/engine/graphics/ModelPicture.h"

namespace pl {
namespace {

// Clamps first, then rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and values above 1 give 255
// instead of wrapping.
uint8_t Byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// A flat stand-in: a rounded slab in the model's colour and dark discs, on a clear background.
// Every catalogue car gets one at start-up, so it compares squared distances and copies bytes,
// and only once the icon is first shown.
std::shared_ptr<Texture> Placeholder(const std::string& name, int w, int h, Color main, bool car) {
  auto tex = std::make_shared<Texture>();
  tex->name = name;
  tex->width = w;
  tex->height = h;
  tex->version = 1;
  // Drawn when first uploaded or read, unless the model's picture has replaced it by then.
  tex->DrawLater([w, h, main, car](Texture& t) {
    t.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
    using Pixel = std::array<uint8_t, 4>;
    auto bytes = [](Color c) { return Pixel{Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}; };
    const Pixel paint = bytes(main), tyre = bytes({0.08f, 0.08f, 0.09f, 1});
    auto put = [&](int x, int y, const Pixel& c) {
      std::copy(c.begin(), c.end(), &t.rgba[(static_cast<size_t>(y) * w + x) * 4]);
    };
    const float wheel2 = (h * 0.13f) * (h * 0.13f);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        float u = (x + 0.5f) / w, v = (y + 0.5f) / h;
        if (car) {
          bool body = u > 0.08f && u < 0.92f && v > 0.38f && v < 0.72f;
          bool cabin = u > 0.3f && u < 0.7f && v > 0.22f && v <= 0.38f;
          float dy = (v - 0.72f) * h, dx1 = (u - 0.25f) * w, dx2 = (u - 0.75f) * w;
          if (dx1 * dx1 + dy * dy < wheel2 || dx2 * dx2 + dy * dy < wheel2) put(x, y, tyre);
          else if (body || cabin) put(x, y, paint);
        } else {
          float d2 = (u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f);
          if (d2 < 0.27f * 0.27f) put(x, y, paint);
          else if (d2 < 0.45f * 0.45f) put(x, y, tyre);
        }
      }
  });
  return tex;
}

void AddPicture(Engine& engine, const std::string& key, std::shared_ptr<Texture> tex,
                std::function<GameObject*(Engine&)> build, float yaw, float pitch, float fill) {
  auto pic = std::make_shared<ModelPicture>();
  pic->texture = std::move(tex);
  pic->build = std::move(build);
  pic->yawDegrees = yaw;
  pic->pitchDegrees = pitch;
  pic->fill = fill;
  engine.resources().Add<ModelPicture>("ModelPictures", key, pic);
}

}  // namespace

std::string ModelIcons::WheelPreviewName(int wheelId) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "wheel_%02d", wheelId + 1);
  return buf;
}

std::shared_ptr<Sprite> ModelIcons::AddCarIcon(Engine& engine, int carId, const CarBodyShape& shape, Color paint,
                                               const WheelStyle& wheels) {
  const std::string name = std::to_string(carId);
  auto sprite = std::make_shared<Sprite>();
  sprite->name = name;
  sprite->texture = Placeholder("CarsIcons/" + name, kCarIconWidth, kCarIconHeight, paint, true);
  engine.resources().Add<Sprite>("CarsIcons", name, sprite);
  // The build function captures copies, because it may run after this call has returned and the
  // references to shape and wheels have ended.
  AddPicture(
      engine, "CarsIcons/" + name, sprite->texture,
      [shape, paint, wheels, name](Engine& e) {
        CarModel car = CarModelBuilder::Build(e, "Icon Car " + name, shape, paint);
        CarModelBuilder::FitWheels(e, car, wheels);
        return car.root;
      },
      -38.0f, 14.0f, 0.92f);
  return sprite;
}

std::shared_ptr<Sprite> ModelIcons::AddWheelPreview(Engine& engine, int wheelId, const WheelStyle& style) {
  const std::string name = WheelPreviewName(wheelId);
  auto sprite = std::make_shared<Sprite>();
  sprite->name = name;
  sprite->texture = Placeholder("WheelsPreview/" + name, kWheelPreviewSize, kWheelPreviewSize, style.rimColor, false);
  engine.resources().Add<Sprite>("WheelsPreview", name, sprite);
  AddPicture(
      engine, "WheelsPreview/" + name, sprite->texture,
      [style, name](Engine& e) { return WheelModelBuilder::Build(e, "Icon Wheel " + name, style); }, -72.0f, 6.0f,
      0.95f);
  return sprite;
}

}  // namespace pl
