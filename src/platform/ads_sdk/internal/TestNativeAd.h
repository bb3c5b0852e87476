/*
 * Serves fixed native ad content and records which game object stands for each asset. The public
 * registration methods share one private Register, which decides under the mutex. The content
 * getters need no lock because the content is const from construction on.
 */
#pragma once

#include <atomic>
#include <map>
#include <mutex>

#include "platform/ads_sdk/NativeAd.h"
#include "platform/ads_sdk/NativeAdContent.h"

namespace pl::ads::detail {

class TestNativeAd final : public NativeAd {
 public:
  explicit TestNativeAd(NativeAdContent content) : content_(std::move(content)) {}

  AdImage IconImage() const override { return content_.icon; }
  AdImage AdChoicesLogoImage() const override { return content_.adChoicesLogo; }
  std::string HeadlineText() const override { return content_.headline; }
  std::string CallToActionText() const override { return content_.callToAction; }
  std::string AdvertiserText() const override { return content_.advertiser; }

  bool RegisterIconImageGameObject(AdObjectHandle object) override {
    return Register(NativeAsset::Icon, object);
  }
  bool RegisterAdChoicesLogoGameObject(AdObjectHandle object) override {
    return Register(NativeAsset::AdChoicesLogo, object);
  }
  bool RegisterHeadlineTextGameObject(AdObjectHandle object) override {
    return Register(NativeAsset::Headline, object);
  }
  bool RegisterCallToActionGameObject(AdObjectHandle object) override {
    return Register(NativeAsset::CallToAction, object);
  }
  bool RegisterAdvertiserTextGameObject(AdObjectHandle object) override {
    return Register(NativeAsset::Advertiser, object);
  }

  // The content stays readable afterwards; only the registrations are dropped, and later ones are
  // refused.
  void Destroy() override {
    std::lock_guard lock(mutex_);
    destroyed_ = true;
    registered_.clear();
  }

 private:
  bool Register(NativeAsset asset, AdObjectHandle object) {
    std::lock_guard lock(mutex_);
    // With only Icon in refusedRegistrations, handle 7 is refused as the icon but accepted as the
    // headline. Handle 0 is refused for every asset.
    if (destroyed_ || object == 0 || content_.refusedRegistrations.contains(asset)) return false;
    // Registering an asset again replaces its earlier object.
    registered_[asset] = object;
    return true;
  }

  const NativeAdContent content_;
  std::mutex mutex_;
  bool destroyed_ = false;
  std::map<NativeAsset, AdObjectHandle> registered_;
};

}  // namespace pl::ads::detail
