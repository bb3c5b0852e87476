#pragma once

namespace pl {

// An RGBA colour, each channel normally 0 to 1.
struct Color {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 0.0f;

  constexpr Color() = default;
  constexpr Color(float red, float green, float blue, float alpha = 1.0f)
      : r(red), g(green), b(blue), a(alpha) {}

  friend constexpr bool operator==(const Color&, const Color&) = default;
};

}  // namespace pl
