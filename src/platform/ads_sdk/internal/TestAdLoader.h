/*
 * Loads a native ad from the test network's configuration and answers through an event after the
 * simulated latency. The outcome and the content are both read when the load is asked for, so an
 * edit made during the wait doesn't change this answer.
 */
#pragma once

#include <memory>

#include "platform/ads_sdk/AdLoader.h"
#include "platform/ads_sdk/internal/TestAdNetworkCore.h"
#include "platform/ads_sdk/internal/TestNativeAd.h"

namespace pl::ads::detail {

class TestAdLoader final : public AdLoader, public std::enable_shared_from_this<TestAdLoader> {
 public:
  TestAdLoader(std::weak_ptr<TestAdNetworkCore> core, std::string adUnitId)
      : core_(std::move(core)), ad_unit_id_(std::move(adUnitId)) {}

  void LoadAd(const AdRequest&) override {
    auto core = core_.lock();
    if (!core) return;
    auto error = core->LoadError(ad_unit_id_);
    NativeAdContent content = core->Unit(ad_unit_id_).native;
    // The queued action holds a strong reference, so the loader lives until it has answered even
    // if its owner lets go.
    auto self = shared_from_this();
    core->PostAfterLatency([self, error, content = std::move(content)] {
      if (error) {
        self->LoadFailed.Emit(*error);
      } else {
        self->NativeAdLoaded.Emit(std::make_shared<TestNativeAd>(content));
      }
    });
  }

  std::string AdUnitId() const override { return ad_unit_id_; }

 private:
  std::weak_ptr<TestAdNetworkCore> core_;
  std::string ad_unit_id_;
};

}  // namespace pl::ads::detail
