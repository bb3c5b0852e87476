#pragma once

#include <optional>
#include <string_view>

namespace pl::ads {

// The parts of a native ad that the game registers scene objects for.
enum class NativeAsset { Icon, AdChoicesLogo, Headline, CallToAction, Advertiser };

// "icon", "adChoicesLogo", "headline", "callToAction", "advertiser".
const char* NativeAssetName(NativeAsset asset);
std::optional<NativeAsset> NativeAssetFromName(std::string_view name);

}  // namespace pl::ads
