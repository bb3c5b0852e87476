#pragma once

#include <cstdint>
#include <string>

#include "platform/ads_sdk/AdImage.h"

namespace pl::ads {

// An opaque handle of the scene object that displays one asset of a native ad.
using AdObjectHandle = std::uint64_t;

// A loaded native ad. The game lays out its assets itself and registers the scene object
// of each one, so that the network can count views and clicks.
class NativeAd {
 public:
  virtual ~NativeAd() = default;

  virtual AdImage IconImage() const = 0;
  virtual AdImage AdChoicesLogoImage() const = 0;
  virtual std::string HeadlineText() const = 0;
  virtual std::string CallToActionText() const = 0;
  virtual std::string AdvertiserText() const = 0;

  // Each returns whether the object was accepted; a zero handle or a destroyed ad is refused.
  virtual bool RegisterIconImageGameObject(AdObjectHandle object) = 0;
  virtual bool RegisterAdChoicesLogoGameObject(AdObjectHandle object) = 0;
  virtual bool RegisterHeadlineTextGameObject(AdObjectHandle object) = 0;
  virtual bool RegisterCallToActionGameObject(AdObjectHandle object) = 0;
  virtual bool RegisterAdvertiserTextGameObject(AdObjectHandle object) = 0;

  virtual void Destroy() = 0;
};

}  // namespace pl::ads
