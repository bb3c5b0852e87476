#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "content/models/CarBodyShape.h"
#include "platform/engine/Math.h"

namespace pl {

// Internal to the car builder: a smooth curve through (s, y) points that never overshoots them
// (monotone cubic), so a step such as a boot lid or a pick-up's cab back stays a step.
class ProfileCurve {
 public:
  void Add(float s, float y) {
    if (!s_.empty() && s <= s_.back() + 1e-4f) s = s_.back() + 1e-4f;
    s_.push_back(s);
    y_.push_back(y);
  }
  void Finish() {
    const size_t n = s_.size();
    m_.assign(n, 0.0f);
    if (n < 2) return;
    std::vector<float> d(n - 1);
    for (size_t k = 0; k + 1 < n; ++k) d[k] = (y_[k + 1] - y_[k]) / (s_[k + 1] - s_[k]);
    m_[0] = d[0];
    m_[n - 1] = d[n - 2];
    for (size_t k = 1; k + 1 < n; ++k) m_[k] = d[k - 1] * d[k] <= 0.0f ? 0.0f : (d[k - 1] + d[k]) * 0.5f;
    for (size_t k = 0; k + 1 < n; ++k) {
      if (d[k] == 0.0f) {
        m_[k] = m_[k + 1] = 0.0f;
        continue;
      }
      float a = m_[k] / d[k], b = m_[k + 1] / d[k], h = a * a + b * b;
      if (h > 9.0f) {
        float t = 3.0f / std::sqrt(h);
        m_[k] = t * a * d[k];
        m_[k + 1] = t * b * d[k];
      }
    }
  }
  float At(float s) const {
    if (s_.empty()) return 0.0f;
    if (s <= s_.front()) return y_.front();
    if (s >= s_.back()) return y_.back();
    size_t k = static_cast<size_t>(std::upper_bound(s_.begin(), s_.end(), s) - s_.begin()) - 1;
    float h = s_[k + 1] - s_[k], t = (s - s_[k]) / h, t2 = t * t, t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * y_[k] + (t3 - 2 * t2 + t) * h * m_[k] + (-2 * t3 + 3 * t2) * y_[k + 1] +
           (t3 - t2) * h * m_[k + 1];
  }

 private:
  std::vector<float> s_, y_, m_;
};

// Internal to the car builder: the body's side profile and plan as functions of s, 0 at the
// nose and 1 at the tail, in metres. Each family draws its own upper line: a saloon's boot step,
// the fastbacks' short decks, the two-box tails of hatches, estates, SUVs and vans, a pick-up's
// cab back dropping to its bed, a supercar's low wedge nose.
class BodyProfile {
 public:
  using A = CarBodyShape::Archetype;

  explicit BodyProfile(const CarBodyShape& b) : b_(b) {
    sill_ = b.groundClearance;
    belt_ = sill_ + b.beltLine * (b.height - sill_);
    arch_ = b.wheelRadius * 1.08f + 0.035f;
    // The bonnet and boot must clear the tyres, however low the numbers put them.
    const float clear = b.wheelRadius + arch_ + 0.05f;
    belt_ = std::max(belt_, std::min(clear, b.height - 0.22f));
    const float sFront = 0.5f - b.wheelBase * 0.5f / b.length, sRear = 0.5f + b.wheelBase * 0.5f / b.length;
    const float nose = belt_ - b.noseDrop * (belt_ - sill_) * 0.6f;
    const A a = b.archetype;
    deck_ = a == A::Sedan || a == A::Coupe || a == A::Roadster || a == A::Muscle || a == A::Supercar ||
            a == A::Convertible;
    bodyEnd_ = b.bed ? b.cabinEnd + 0.004f : 1.0f;
    noseLength_ = a == A::Supercar ? 0.42f : a == A::Van || a == A::Suv || a == A::Pickup ? 0.24f : 0.34f;
    noseTaper_ = a == A::Van ? 0.07f : a == A::Suv || a == A::Pickup ? 0.09f : a == A::Supercar ? 0.2f : 0.17f;
    tumble_ = a == A::Van || a == A::Pickup || a == A::Suv ? 0.012f : a == A::Supercar ? 0.05f : 0.03f;
    rearPower_ = a == A::Wagon || a == A::Suv || a == A::Van ? 3.5f
                 : a == A::Hatchback || a == A::Rally       ? 2.2f
                 : a == A::Pickup                           ? 8.0f
                 : a == A::Sedan || a == A::Muscle          ? 1.5f
                                                            : 1.1f;

    // The ends' rounded edges and how far their corners sweep back in plan.
    struct Ends {
      A a;
      float frontRound, frontSweep, rearRound, rearSweep;
    };
    static constexpr Ends kEnds[] = {
        {A::Sedan, 0.07f, 0.12f, 0.06f, 0.08f},     {A::Coupe, 0.07f, 0.15f, 0.06f, 0.1f},
        {A::Hatchback, 0.08f, 0.13f, 0.07f, 0.06f}, {A::Wagon, 0.07f, 0.12f, 0.05f, 0.05f},
        {A::Suv, 0.06f, 0.09f, 0.05f, 0.04f},       {A::Pickup, 0.05f, 0.08f, 0.03f, 0.0f},
        {A::Roadster, 0.06f, 0.17f, 0.06f, 0.1f},   {A::Supercar, 0.05f, 0.2f, 0.05f, 0.1f},
        {A::Muscle, 0.05f, 0.07f, 0.04f, 0.04f},    {A::Van, 0.08f, 0.11f, 0.04f, 0.02f},
        {A::Rally, 0.08f, 0.11f, 0.07f, 0.06f},     {A::Convertible, 0.07f, 0.14f, 0.06f, 0.08f},
    };
    for (const Ends& e : kEnds)
      if (e.a == a) frontRound_ = e.frontRound, frontSweep_ = e.frontSweep, rearRound_ = e.rearRound, rearSweep_ = e.rearSweep;

    top_.Add(0.0f, nose);
    if (sFront < b.cabinStart - 0.02f) {
      // A supercar's bonnet rises in a straight wedge; the others round up to the scuttle.
      float over = a == A::Supercar ? nose + (belt_ - nose) * sFront / b.cabinStart : nose + (belt_ - nose) * 0.75f;
      top_.Add(sFront, std::max(std::min(clear, belt_), over));
    }
    top_.Add(b.cabinStart, belt_);
    top_.Add(b.cabinEnd, belt_ + 0.015f);
    if (b.bed) {
      top_.Add(bodyEnd_, belt_ + 0.015f);
    } else if (deck_ && b.cabinEnd < 0.95f) {
      float deck = belt_ + (a == A::Supercar ? 0.03f : a == A::Muscle ? 0.025f : 0.02f);
      float tail = deck - b.tailDrop * (deck - sill_) * 0.5f;
      top_.Add(std::max(b.cabinEnd + 0.03f, std::min(0.93f, sRear + 0.04f)), std::max(deck, std::min(clear, belt_)));
      top_.Add(0.975f, deck);
      top_.Add(1.0f, tail);
    } else {
      float tail = belt_ + 0.015f - b.tailDrop * (belt_ - sill_) * 0.5f;
      top_.Add(1.0f, std::max(tail, sRear < 0.97f ? std::min(clear, belt_) : tail));
    }
    top_.Finish();
    bedFloor_ = sill_ + 0.3f;
  }

  float Z(float s) const { return b_.length * 0.5f - s * b_.length; }
  // Z(s) for a point x off the middle: the nose's and tail's corners sweep back in plan.
  float PlanZ(float s, float x) const {
    float fn = std::max(0.0f, 1.0f - s * b_.length / kSweepLength);
    float fr = std::max(0.0f, 1.0f - std::max(0.0f, bodyEnd_ - s) * b_.length / kSweepLength);
    float xn = x / std::max(0.3f, HalfWidth(0.0f)), xr = x / std::max(0.3f, HalfWidth(bodyEnd_));
    return Z(s) - frontSweep_ * xn * xn * fn * fn + rearSweep_ * xr * xr * fr * fr;
  }
  // Radius of the rounded edge round the nose's and the tail's faces.
  float frontRound() const { return frontRound_; }
  float rearRound() const { return rearRound_; }
  float S(float z) const { return (b_.length * 0.5f - z) / b_.length; }
  float sill() const { return sill_; }
  float belt() const { return belt_; }
  float archRadius() const { return arch_; }
  // Where the painted shell stops: the tail, or a pick-up's cab back.
  float bodyEnd() const { return bodyEnd_; }
  float bedFloor() const { return bedFloor_; }
  float tumble() const { return tumble_; }
  // How close s is to the nose and to the tail (1 at the tip, 0 a little way in).
  float Nose(float s) const {
    float d = s * b_.length / noseLength_;
    float f = std::max(0.0f, 1.0f - d);
    return f * f;
  }
  float Tail(float s) const {
    float d = std::max(0.0f, 1.0f - s) * b_.length / (b_.bed ? 0.1f : 0.22f);
    float f = std::max(0.0f, 1.0f - d);
    return f * f;
  }

  float TopRaw(float s) const { return top_.At(s); }
  float Top(float s) const {
    float y = TopRaw(s);
    // The nose and tail round over in side view.
    float face = y - sill_;
    return y - face * (0.22f * Nose(s) + 0.12f * Tail(s));
  }

  // The underside with the wheel arches cut round the tyres, before the lower edge is kept under
  // the top.
  float ArchLine(float s) const {
    float face = TopRaw(s) - sill_;
    float y = sill_ + face * (0.12f * Nose(s) + 0.1f * Tail(s));
    float z = Z(s);
    for (float axle : {b_.wheelBase * 0.5f, -b_.wheelBase * 0.5f}) {
      float dz = z - axle;
      if (std::abs(dz) < arch_) y = std::max(y, b_.wheelRadius + std::sqrt(arch_ * arch_ - dz * dz));
    }
    return y;
  }
  float Bottom(float s) const { return std::min(ArchLine(s), Top(s) - 0.08f); }

  float HalfWidth(float s) const {
    float w = b_.width * 0.5f * (1.0f - noseTaper_ * Nose(s) - 0.08f * Tail(s));
    float z = Z(s);
    for (float axle : {b_.wheelBase * 0.5f, -b_.wheelBase * 0.5f}) {
      float d = (z - axle) / (arch_ * 1.5f);
      if (std::abs(d) < 1.0f) w += b_.fenderFlare * (1.0f - d * d);
    }
    return w;
  }

  // The glass's top edge; the roof panel over it brings the car to its full height.
  float RoofLine(float s) const {
    const float h = b_.height - kRoofPanel;
    if (s <= b_.roofStart) {
      float t = (s - b_.cabinStart) / (b_.roofStart - b_.cabinStart);
      return belt_ + (h - belt_) * std::pow(std::sin(std::clamp(t, 0.0f, 1.0f) * 1.5707963f), 0.8f);
    }
    if (s <= b_.roofEnd) return h + 0.012f * std::sin(3.14159265f * (s - b_.roofStart) / (b_.roofEnd - b_.roofStart));
    float t = (s - b_.roofEnd) / (b_.cabinEnd - b_.roofEnd);
    return h - (h - belt_) * std::pow(std::clamp(t, 0.0f, 1.0f), rearPower_);
  }

  static constexpr float kRoofPanel = 0.04f;
  static constexpr float kSweepLength = 0.55f;

  float GlassHalfWidth(float s) const { return HalfWidth(s) * (1.0f - tumble_) - b_.shoulder * 0.6f - 0.02f; }
  float RoofHalfWidth(float s) const { return std::max(0.1f, GlassHalfWidth(s) - b_.roofTaper); }

 private:
  const CarBodyShape& b_;
  ProfileCurve top_;
  float sill_, belt_, arch_, bodyEnd_, bedFloor_;
  float noseLength_, noseTaper_, tumble_, rearPower_;
  float frontRound_ = 0.06f, frontSweep_ = 0.1f, rearRound_ = 0.05f, rearSweep_ = 0.05f;
  bool deck_;
};

}  // namespace pl
