#pragma once

#include <algorithm>
#include <cmath>

#include "content/models/CarBodyShape.h"

namespace pl {

// Internal to the car builder: the body's side profile and plan as functions of s, 0 at the
// nose and 1 at the tail, in metres.
class BodyProfile {
 public:
  // 0 at t = 0 rising to 1 at t = 1, fast at first for p > 1.
  static float Ease(float t, float p) { return 1.0f - std::pow(1.0f - std::clamp(t, 0.0f, 1.0f), p); }

  explicit BodyProfile(const CarBodyShape& b) : b_(b) {
    sill_ = b.groundClearance;
    belt_ = sill_ + b.beltLine * (b.height - sill_);
    nose_ = belt_ - b.noseDrop * (belt_ - sill_) * 0.55f;
    tail_ = belt_ - b.tailDrop * (belt_ - sill_) * 0.5f;
    arch_ = b.wheelRadius * 1.1f + 0.03f;
    // The bonnet and boot must clear the tyres, however low the numbers put them.
    const float clear = 2.0f * b.wheelRadius + 0.07f;
    belt_ = std::max(belt_, std::min(clear, b.height - 0.22f));
    const float sFront = std::clamp(0.5f - b.wheelBase * 0.5f / b.length, 0.01f, b.cabinStart - 0.01f);
    const float e = Ease(sFront / b.cabinStart, 2.2f);
    if (nose_ + (belt_ - nose_) * e < clear && e < 0.999f) nose_ = (clear - belt_ * e) / (1.0f - e);
    nose_ = std::min(nose_, belt_);
    const float sRear = 0.5f + b.wheelBase * 0.5f / b.length;
    if (sRear > b.cabinEnd) {
      float t = std::pow((sRear - b.cabinEnd) / std::max(1e-3f, 1.0f - b.cabinEnd), 1.5f);
      if (belt_ + 0.015f + (tail_ - belt_) * t < clear && t > 1e-3f) tail_ = belt_ + (clear - belt_ - 0.015f) / t;
    }
    tail_ = std::min(tail_, belt_);
  }

  float Z(float s) const { return b_.length * 0.5f - s * b_.length; }
  float sill() const { return sill_; }
  float belt() const { return belt_; }
  float archRadius() const { return arch_; }
  // How close s is to the nose and to the tail (1 at the tip, 0 a little way in).
  float Nose(float s) const {
    float f = std::max(0.0f, 1.0f - s / 0.075f);
    return f * f;
  }
  float Tail(float s) const {
    float r = std::max(0.0f, (s - 0.95f) / 0.05f);
    return r * r;
  }
  float End(float s) const { return Nose(s) + Tail(s); }

  float Top(float s) const {
    float y = TopRaw(s);
    // The nose and tail round over in side view.
    float face = y - sill_;
    return y - face * (0.3f * Nose(s) + 0.18f * Tail(s));
  }

  float TopRaw(float s) const {
    float y;
    if (s < b_.cabinStart) y = nose_ + (belt_ - nose_) * Ease(s / b_.cabinStart, 2.2f);
    else if (s <= b_.cabinEnd) y = belt_ + 0.015f * (s - b_.cabinStart) / (b_.cabinEnd - b_.cabinStart);
    else {
      float t = (s - b_.cabinEnd) / std::max(1e-3f, 1.0f - b_.cabinEnd);
      y = belt_ + 0.015f + (tail_ - belt_) * std::pow(t, 1.5f);
    }
    return y;
  }

  float Bottom(float s) const {
    float face = TopRaw(s) - sill_;
    float y = sill_ + face * (0.14f * Nose(s) + 0.12f * Tail(s));
    float z = Z(s);
    for (float axle : {b_.wheelBase * 0.5f, -b_.wheelBase * 0.5f}) {
      float dz = z - axle;
      if (std::abs(dz) < arch_) y = std::max(y, b_.wheelRadius + std::sqrt(arch_ * arch_ - dz * dz));
    }
    return std::min(y, Top(s) - 0.08f);
  }

  float HalfWidth(float s) const {
    float w = b_.width * 0.5f * (1.0f - 0.16f * Nose(s) - 0.1f * Tail(s));
    float z = Z(s);
    for (float axle : {b_.wheelBase * 0.5f, -b_.wheelBase * 0.5f}) {
      float d = (z - axle) / (arch_ * 1.4f);
      if (std::abs(d) < 1.0f) w += b_.fenderFlare * (1.0f - d * d);
    }
    return w;
  }

  float RoofLine(float s) const {
    const float h = b_.height;
    if (s <= b_.roofStart) {
      float t = (s - b_.cabinStart) / (b_.roofStart - b_.cabinStart);
      return belt_ + (h - belt_) * std::pow(std::sin(std::clamp(t, 0.0f, 1.0f) * 1.5707963f), 0.8f);
    }
    if (s <= b_.roofEnd) return h;
    float t = (s - b_.roofEnd) / (b_.cabinEnd - b_.roofEnd);
    // Upright tailgates on hatches, wagons and vans; a fastback slope otherwise.
    float p = b_.cabinEnd > 0.93f ? 3.0f : 1.3f;
    return h - (h - belt_) * std::pow(std::clamp(t, 0.0f, 1.0f), p);
  }

  float GlassHalfWidth(float s) const { return HalfWidth(s) - b_.shoulder * 0.6f - 0.02f; }

 private:
  const CarBodyShape& b_;
  float sill_, belt_, nose_, tail_, arch_;
};

}  // namespace pl
