#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>

#include "platform/ads_sdk/ConsentRequestParameters.h"
#include "platform/ads_sdk/ConsentStatus.h"
#include "platform/ads_sdk/TestConsent.h"
#include "platform/ads_sdk/TestConsentConfig.h"
#include "platform/ads_sdk/internal/EventScheduler.h"

namespace pl::ads::detail {

// The state the test consent SDK shares with the forms it hands out.
class TestConsentCore {
 public:
  TestConsentConfig Config() const;
  void Edit(const std::function<void(TestConsentConfig&)>& edit);

  // Consent information as of the last update.
  ConsentStatus Status() const;
  void SetStatus(ConsentStatus status);
  bool FormAvailable() const;
  // Applies a successful update: status and availability from the configuration.
  void ApplyUpdate(const ConsentRequestParameters& parameters);
  void Reset();
  ConsentRequestParameters LastParameters() const;

  bool Immediate() const { return immediate_; }
  void SetImmediate(bool immediate) { immediate_ = immediate; }
  void Post(std::chrono::milliseconds delay, std::function<void()> action);
  void PostAfterLatency(std::function<void()> action);
  void Stop() { scheduler_.Stop(); }
  bool WaitIdle(std::chrono::milliseconds timeout) { return scheduler_.WaitIdle(timeout); }

  TestConsent::FormPresenter Presenter() const;
  void SetPresenter(TestConsent::FormPresenter presenter);

 private:
  mutable std::mutex mutex_;
  TestConsentConfig config_;
  ConsentStatus status_ = ConsentStatus::Unknown;
  bool form_available_ = false;
  ConsentRequestParameters last_parameters_;
  TestConsent::FormPresenter presenter_;
  std::atomic<bool> immediate_{false};
  EventScheduler scheduler_;
};

}  // namespace pl::ads::detail
