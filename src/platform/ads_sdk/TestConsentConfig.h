#pragma once

#include "platform/ads_sdk/ConsentStatus.h"

namespace pl::ads {

// The behaviour of the test consent SDK, the "consent" section of the ad-network file.
struct TestConsentConfig {
  int latencyMs = 300;
  // How long a shown form stays open when no presenter is set.
  int displayMs = 1000;
  // The status an update reports (the user's region).
  ConsentStatus statusOnUpdate = ConsentStatus::NotRequired;
  bool formAvailable = true;
  bool updateFails = false;
  bool loadFails = false;
  bool showFails = false;
  // The status once the user has dismissed a form.
  ConsentStatus statusAfterDismiss = ConsentStatus::Obtained;
};

}  // namespace pl::ads
