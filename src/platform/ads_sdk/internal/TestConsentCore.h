#pragma once

#include "platform/ads_sdk/ConsentRequestParameters.h"
#include "platform/ads_sdk/ConsentStatus.h"
#include "platform/ads_sdk/TestConsent.h"
#include "platform/ads_sdk/TestConsentConfig.h"
#include "platform/ads_sdk/internal/TestSdkCore.h"

namespace pl::ads::detail {

// The state the test consent SDK shares with the forms it hands out.
class TestConsentCore : public TestSdkCore<TestConsentConfig, TestConsent::FormPresenter> {
 public:
  // Consent information as of the last update.
  ConsentStatus Status() const;
  void SetStatus(ConsentStatus status);
  bool FormAvailable() const;
  // Applies a successful update: status and availability from the configuration.
  void ApplyUpdate(const ConsentRequestParameters& parameters);
  void Reset();
  ConsentRequestParameters LastParameters() const;

 private:
  ConsentStatus status_ = ConsentStatus::Unknown;
  bool form_available_ = false;
  ConsentRequestParameters last_parameters_;
};

}  // namespace pl::ads::detail
