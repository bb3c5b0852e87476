/*
 * Shows an app open ad through the shared full-screen flow, with no reward callback.
 */
#pragma once

#include "platform/ads_sdk/AppOpenAd.h"
#include "platform/ads_sdk/internal/TestFullScreenAd.h"

namespace pl::ads::detail {

class TestAppOpenAd final : public TestFullScreenAd<AppOpenAd> {
 public:
  using TestFullScreenAd::TestFullScreenAd;
  void Show() override { StartShow(nullptr); }
};

}  // namespace pl::ads::detail
