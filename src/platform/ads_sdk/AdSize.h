#pragma once

namespace pl::ads {

// A banner size in density-independent pixels.
struct AdSize {
  int width = 320;
  int height = 50;

  static constexpr AdSize Banner() { return {320, 50}; }
  static constexpr AdSize LargeBanner() { return {320, 100}; }
  static constexpr AdSize MediumRectangle() { return {300, 250}; }

  friend bool operator==(const AdSize&, const AdSize&) = default;
};

}  // namespace pl::ads
