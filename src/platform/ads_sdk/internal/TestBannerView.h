#pragma once

#include <memory>
#include <mutex>

#include "platform/ads_sdk/BannerInfo.h"
#include "platform/ads_sdk/BannerView.h"
#include "platform/ads_sdk/internal/TestAdNetworkCore.h"

namespace pl::ads::detail {

// On screen while loaded, shown and not destroyed; a view dropped without Destroy leaves
// the screen too.
class TestBannerView final : public BannerView,
                             public std::enable_shared_from_this<TestBannerView> {
 public:
  TestBannerView(std::weak_ptr<TestAdNetworkCore> core, BannerInfo info);
  ~TestBannerView() override;

  void LoadAd(const AdRequest& request) override;
  void Show() override;
  void Hide() override;
  void Destroy() override;
  std::string AdUnitId() const override { return info_.adUnitId; }
  AdSize Size() const override { return info_.size; }
  AdPosition Position() const override { return info_.position; }

 private:
  void Answer(const std::optional<LoadAdError>& error);
  // Call with mutex_ held.
  void Publish();

  std::weak_ptr<TestAdNetworkCore> core_;
  const BannerInfo info_;
  std::mutex mutex_;
  bool loaded_ = false;
  bool hidden_ = false;
  bool destroyed_ = false;
};

}  // namespace pl::ads::detail
