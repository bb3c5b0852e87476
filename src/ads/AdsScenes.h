#pragma once

#include <filesystem>

namespace pl {

class Engine;
class NativeAdLoading;
class Transform;

// Reads `dataFolder`/AdSettings.json into the resources at "Ads/AdSettings", where the ads
// manager finds it.
void LoadAdsAssets(Engine& engine, const std::filesystem::path& dataFolder);

// Builds the native-ad panel under a canvas: the owner "NativeAdLoading" holding the behaviour
// and the hidden panel "AdNativePanel" with "AdIcon", "AdChoices", "AdHeadline",
// "AdCallToAction" and "AdAdvertiser". isLoadingScreen: the loading scene's instance, which
// releases a manually activated load after its hold.
NativeAdLoading* BuildNativeAdPanel(Engine& engine, Transform* canvas, bool isLoadingScreen);

}  // namespace pl
