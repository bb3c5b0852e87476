/*
 * Runs a full-screen show as a chain of queued steps. StartShow checks the ad and claims the
 * screen, Open raises the opening events and hands over to a presenter or a timer, and Close frees
 * the screen, grants any reward and raises Closed. The queued steps hold the ad by a shared
 * reference, so a shared_ptr must own it before a show starts.
 */
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <utility>

#include "platform/ads_sdk/FullScreenAdInfo.h"
#include "platform/ads_sdk/RewardedAd.h"
#include "platform/ads_sdk/internal/TestAdNetworkCore.h"

namespace pl::ads::detail {

// The show state machine shared by the three full-screen formats:
// loaded -> (Show) -> opened -> closed, or -> failed to show. A second show fails.
template <typename Interface>
class TestFullScreenAd : public Interface,
                         public std::enable_shared_from_this<TestFullScreenAd<Interface>> {
 public:
  TestFullScreenAd(std::weak_ptr<TestAdNetworkCore> core, AdFormat format, std::string adUnitId,
                   Reward reward)
      : core_(std::move(core)), format_(format), ad_unit_id_(std::move(adUnitId)),
        reward_(std::move(reward)) {}

  bool CanShowAd() const override { return !used_ && !destroyed_; }
  void Destroy() override { destroyed_ = true; }
  std::string AdUnitId() const override { return ad_unit_id_; }

 protected:
  void StartShow(RewardedAd::RewardCallback onReward) {
    auto core = core_.lock();
    if (!core) return;
    // Marked before the other checks, so a show that is refused, for example because another ad is
    // up, still uses this ad up.
    bool was_used = used_.exchange(true);
    if (destroyed_) {
      // Reported even though destroyed: the caller asked for this show.
      Fail(*core, {AdErrorCode::AdDestroyed, "The ad was destroyed; load a new one."}, true);
      return;
    }
    if (was_used) {
      Fail(*core, {AdErrorCode::AdAlreadyUsed, "The ad has already been shown; load a new one."},
           false);
      return;
    }
    AdUnitConfig unit = core->Unit(ad_unit_id_);
    if (unit.showFails) {
      Fail(*core, {AdErrorCode::ShowFailed, "The test ad network is set to fail this show."},
           false);
      return;
    }
    // Claimed after the other checks, so the failures above have no claim to give back.
    if (!core->TryBeginFullScreen()) {
      Fail(*core, {AdErrorCode::AnotherAdShowing, "Another full-screen ad is showing."}, false);
      return;
    }
    // Both conditions are needed: rewardWatched set on an interstitial's unit still gives false.
    bool watched = format_ == AdFormat::Rewarded && unit.rewardWatched;
    auto self = this->shared_from_this();
    core->PostAfterLatency([self, onReward = std::move(onReward), watched]() mutable {
      self->Open(std::move(onReward), watched);
    });
  }

  const Reward& GrantedReward() const { return reward_; }

 private:
  void Fail(TestAdNetworkCore& core, AdError error, bool evenIfDestroyed) {
    auto self = this->shared_from_this();
    core.PostAfterLatency([self, error = std::move(error), evenIfDestroyed] {
      // An ad destroyed while its failure is queued stays silent, unless being destroyed is the
      // failure itself.
      if (self->destroyed_ && !evenIfDestroyed) return;
      self->FailedToShow.Emit(error);
    });
  }

  void Open(RewardedAd::RewardCallback onReward, bool watched) {
    auto core = core_.lock();
    if (!core) return;
    // Destroyed during the latency: the claim made in StartShow must be returned here, since Close
    // won't run.
    if (destroyed_) {
      core->EndFullScreen();
      return;
    }
    this->Opened.Emit();
    this->Impression.Emit();
    auto self = this->shared_from_this();
    auto close = [self, onReward = std::move(onReward), watched] {
      self->Close(onReward, watched);
    };
    if (auto presenter = core->Presenter()) {
      // The presenter may call its dismissal more than once; the flag shared by all copies keeps
      // the reward and Closed from being repeated.
      auto once = std::make_shared<std::atomic<bool>>(false);
      FullScreenAdInfo info{format_, ad_unit_id_, watched, reward_};
      presenter(info, [self, once, close] {
        if (once->exchange(true)) return;
        if (auto c = self->core_.lock()) c->Post(std::chrono::milliseconds(0), close);
      });
    } else {
      core->Post(core->DisplayTime(), close);
    }
  }

  void Close(const RewardedAd::RewardCallback& onReward, bool watched) {
    // The screen is freed first, so a destroyed ad doesn't keep it and a reward or Closed handler
    // can start another full-screen ad.
    if (auto core = core_.lock()) core->EndFullScreen();
    if (destroyed_) return;
    // The reward comes before Closed, so a Closed handler can rely on it having been granted.
    if (watched && onReward) onReward(reward_);
    this->Closed.Emit();
  }

  std::weak_ptr<TestAdNetworkCore> core_;
  AdFormat format_;
  std::string ad_unit_id_;
  Reward reward_;
  std::atomic<bool> used_{false};
  std::atomic<bool> destroyed_{false};
};

}  // namespace pl::ads::detail
