/*
 * Converts native-ad assets to names and back. The reverse lookup compares the text with
 * NativeAssetName for each entry of kAssets, so the spellings are kept in one place.
 */
#include "platform/ads_sdk/NativeAsset.h"

#include <array>

namespace pl::ads {

namespace {
// A new asset must be added here too, or NativeAssetFromName will not find it.
constexpr std::array kAssets{NativeAsset::Icon, NativeAsset::AdChoicesLogo, NativeAsset::Headline,
                             NativeAsset::CallToAction, NativeAsset::Advertiser};
}

const char* NativeAssetName(NativeAsset asset) {
  switch (asset) {
    case NativeAsset::Icon: return "icon";
    case NativeAsset::AdChoicesLogo: return "adChoicesLogo";
    case NativeAsset::Headline: return "headline";
    case NativeAsset::CallToAction: return "callToAction";
    case NativeAsset::Advertiser: return "advertiser";
  }
  return "icon";
}

std::optional<NativeAsset> NativeAssetFromName(std::string_view name) {
  for (NativeAsset asset : kAssets) {
    if (name == NativeAssetName(asset)) return asset;
  }
  return std::nullopt;
}

}  // namespace pl::ads
