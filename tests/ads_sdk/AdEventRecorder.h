/*
 * Lets one test body load, show and watch any full-screen ad format. LoadFullScreen picks the SDK
 * call by format and stores the answer in a LoadResult, Watch hooks a recorder to the ad's events,
 * and ShowFullScreen finds the ad's real type to show it. Events may arrive on worker threads, so
 * the recorder guards its lists with a mutex.
 */
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/ads_sdk/AdFormat.h"
#include "platform/ads_sdk/AdsSdk.h"

namespace pl::ads::testing {

// Collects event names and the threads they arrived on.
class AdEventRecorder {
 public:
  // Both lists grow under one lock, so the same index in Events() and Threads() means the same
  // event.
  void Add(const std::string& event) {
    std::lock_guard lock(mutex_);
    events_.push_back(event);
    threads_.push_back(std::this_thread::get_id());
  }
  // Returns a copy made under the lock, so a test can go through it while workers still add
  // events.
  std::vector<std::string> Events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  std::vector<std::thread::id> Threads() const {
    std::lock_guard lock(mutex_);
    return threads_;
  }

  // The handlers keep a bare pointer to this recorder, so it must outlive the ad's events. A
  // failure carries its numeric code: a code of 3 is recorded as "failed:3".
  void Watch(FullScreenAd& ad) {
    ad.Opened.Add([this] { Add("opened"); });
    ad.Impression.Add([this] { Add("impression"); });
    ad.Closed.Add([this] { Add("closed"); });
    ad.FailedToShow.Add([this](const AdError& e) {
      Add("failed:" + std::to_string(static_cast<int>(e.code)));
    });
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> events_;
  std::vector<std::thread::id> threads_;
};

// Both members are empty until the load has answered; the answer then sets the two together.
struct LoadResult {
  std::shared_ptr<FullScreenAd> ad;
  std::optional<LoadAdError> error;
};

// Starts a load of any full-screen format; in immediate mode the result is set on return.
inline void LoadFullScreen(AdsSdk& sdk, AdFormat format, const std::string& adUnitId,
                           std::shared_ptr<LoadResult> out, AdEventRecorder* recorder = nullptr) {
  // The shared pointer keeps the result alive for a late answer even if the caller has let go of
  // it. The recorder is a bare pointer and has to live that long by itself.
  auto answer = [out, recorder](std::shared_ptr<FullScreenAd> ad, std::optional<LoadAdError> e) {
    out->ad = std::move(ad);
    out->error = std::move(e);
    // Tests out->ad because the parameter ad has been moved from.
    if (recorder) recorder->Add(out->ad ? "loaded" : "load failed");
  };
  switch (format) {
    case AdFormat::Interstitial:
      sdk.LoadInterstitialAd(adUnitId, {}, answer);
      break;
    case AdFormat::Rewarded:
      sdk.LoadRewardedAd(adUnitId, {}, answer);
      break;
    // Any format other than the two above is loaded as an app open ad.
    default:
      sdk.LoadAppOpenAd(adUnitId, ScreenOrientation::LandscapeLeft, {}, answer);
      break;
  }
}

// For immediate mode only: the result is copied on return, so a load that answers later would give
// back an empty one.
inline LoadResult LoadFullScreen(AdsSdk& sdk, AdFormat format, const std::string& adUnitId) {
  auto out = std::make_shared<LoadResult>();
  LoadFullScreen(sdk, format, adUnitId, out);
  return *out;
}

// Shows an ad of any full-screen format; a rewarded grant is recorded as "reward:TYPE:AMOUNT".
inline void ShowFullScreen(FullScreenAd& ad, AdEventRecorder& recorder) {
  if (auto* rewarded = dynamic_cast<RewardedAd*>(&ad)) {
    rewarded->Show([&recorder](const Reward& r) {
      std::ostringstream text;
      // A stream writes a floating-point 3.0 as "3", where std::to_string would give "3.000000".
      text << "reward:" << r.type << ":" << r.amount;
      recorder.Add(text.str());
    });
  } else if (auto* interstitial = dynamic_cast<InterstitialAd*>(&ad)) {
    interstitial->Show();
  } else if (auto* appOpen = dynamic_cast<AppOpenAd*>(&ad)) {
    appOpen->Show();
  }
}

}  // namespace pl::ads::testing
