#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ads/AdsManager.h"
#include "ads/AdsSettings.h"
#include "platform/ads_sdk/TestAdNetwork.h"
#include "platform/ads_sdk/TestConsent.h"
#include "support/SceneFixture.h"

namespace pl::testing {

// The SDKs come first so that they outlive the engine.
struct AdsServices {
  ads::TestAdNetwork network;
  ads::TestConsent consent;
};

// A scene fixture with both test SDKs in immediate mode set as engine services, and ad
// settings whose floor i is served by ad unit ids "f<i>-<format>" (format: interstitial,
// banner, rewarded, native, app-open).
class AdsFixture : public AdsServices, public SceneFixture {
 public:
  static std::string SettingsJson(const std::vector<std::string>& floorTypes);

 protected:
  AdsFixture() {
    network.SetImmediate(true);
    consent.SetImmediate(true);
    engine.SetService<ads::AdsSdk>(&network);
    engine.SetService<ads::ConsentSdk>(&consent);
    UseFloors({"high", "medium", "low", "automatic"});
  }

  void UseFloors(const std::vector<std::string>& floorTypes) {
    engine.resources().Add<AdsSettings>(
        "Ads", "AdSettings", std::make_shared<AdsSettings>(AdsSettings::FromJson(SettingsJson(floorTypes))));
  }

  // The texts of the captured lines that contain any of the given parts, in order.
  std::vector<std::string> Lines(std::initializer_list<std::string_view> parts) const {
    std::vector<std::string> out;
    for (const LogLine& line : log.Lines())
      for (std::string_view part : parts)
        if (line.text.find(part) != std::string::npos) {
          out.push_back(line.text);
          break;
        }
    return out;
  }

  AdsManager& Ads() { return *AdsManager::Instance(); }

  // Holds full-screen ads open until the test closes them.
  void HoldFullScreenAds() {
    network.SetPresenter([this](const ads::FullScreenAdInfo& info, std::function<void()> onClosed) {
      shown.push_back(info);
      closers.push_back(std::move(onClosed));
    });
  }
  void CloseShownAd() {
    ASSERT_FALSE(closers.empty());
    auto close = std::move(closers.front());
    closers.erase(closers.begin());
    close();
  }

  std::vector<ads::FullScreenAdInfo> shown;
  std::vector<std::function<void()>> closers;
};

inline std::string AdsFixture::SettingsJson(const std::vector<std::string>& floorTypes) {
  std::string units, floors;
  for (size_t i = 0; i < floorTypes.size(); ++i) {
    std::string f = "f" + std::to_string(i);
    units += std::string(i ? "," : "") + "\"" + f + "\":{\"InterstitialID\":\"" + f + "-interstitial\",\"BannerID\":\"" +
             f + "-banner\",\"RewardedID\":\"" + f + "-rewarded\",\"NativeID\":\"" + f + "-native\",\"AppOpenID\":\"" +
             f + "-app-open\"}";
    floors += std::string(i ? "," : "") + "{\"floorType\":\"" + floorTypes[i] + "\",\"adUnit\":\"" + f + "\"}";
  }
  std::string option = "{\"floors\":[" + floors + "]}";
  return "{\"adUnits\":{" + units + "},\"iOSAdSetting\":" + option + ",\"androidAdSetting\":" + option + "}";
}

}  // namespace pl::testing
