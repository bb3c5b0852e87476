#pragma once

#include <memory>

#include "platform/ads_sdk/NativeAd.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace pl {

// Puts the ads manager's ready native ad on screen (it never loads one itself): icon,
// AdChoices logo, headline, call to action and advertiser, each registered with the SDK.
// On the loading scene it raises adHeld 3 s after showing the ad; the scene releases a
// manually activated load on it.
class NativeAdLoading : public Behaviour {
  PL_BEHAVIOUR(NativeAdLoading)
 public:
  static constexpr float kHoldSeconds = 3.0f;

  bool isLoadingScreen = false;
  Ref<GameObject> adNativePanel;
  Ref<RawImage> adIcon;
  Ref<RawImage> adChoices;
  Ref<Text> adHeadline;
  Ref<Text> adCallToAction;
  Ref<Text> adAdvertiser;
  // Raised once, kHoldSeconds after a loading screen showed its ad.
  Event<> adHeld;

  void Awake() override;
  void Start() override;
  void Update() override;

  // The ad taken from the ads manager at scene start; null when none was ready.
  const std::shared_ptr<ads::NativeAd>& TakenAd() const { return nativeAd; }

 private:
  Coroutine HoldAd();
  void LayOut();

  std::shared_ptr<ads::NativeAd> nativeAd;
  bool nativeAdLoaded = false;
};

}  // namespace pl
