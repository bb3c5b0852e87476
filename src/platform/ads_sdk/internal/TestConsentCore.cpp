/*
 * Keeps the consent status, form availability, configuration and presenter behind one mutex.
 * Editing the configured status or availability doesn't alter the current values until ApplyUpdate
 * copies them over. Delayed work goes to the scheduler, or runs at once in immediate mode.
 */
#include "platform/ads_sdk/internal/TestConsentCore.h"

#include <algorithm>

namespace pl::ads::detail {

TestConsentConfig TestConsentCore::Config() const {
  std::lock_guard lock(mutex_);
  return config_;
}

// Runs with the mutex held, so the callback must not call back into this core.
void TestConsentCore::Edit(const std::function<void(TestConsentConfig&)>& edit) {
  std::lock_guard lock(mutex_);
  edit(config_);
}

ConsentStatus TestConsentCore::Status() const {
  std::lock_guard lock(mutex_);
  return status_;
}

void TestConsentCore::SetStatus(ConsentStatus status) {
  std::lock_guard lock(mutex_);
  status_ = status;
}

bool TestConsentCore::FormAvailable() const {
  std::lock_guard lock(mutex_);
  return form_available_;
}

// The parameters are only stored for LastParameters; they have no influence on the resulting
// status.
void TestConsentCore::ApplyUpdate(const ConsentRequestParameters& parameters) {
  std::lock_guard lock(mutex_);
  last_parameters_ = parameters;
  status_ = config_.statusOnUpdate;
  form_available_ = config_.formAvailable;
}

// The configuration, presenter and last parameters survive a reset.
void TestConsentCore::Reset() {
  std::lock_guard lock(mutex_);
  status_ = ConsentStatus::Unknown;
  form_available_ = false;
}

ConsentRequestParameters TestConsentCore::LastParameters() const {
  std::lock_guard lock(mutex_);
  return last_parameters_;
}

void TestConsentCore::Post(std::chrono::milliseconds delay, std::function<void()> action) {
  if (immediate_) {
    action();
  } else {
    scheduler_.Post(delay, std::move(action));
  }
}

// Config releases the lock before Post runs, so an immediate action can call into this core.
// Negative latency counts as zero.
void TestConsentCore::PostAfterLatency(std::function<void()> action) {
  Post(std::chrono::milliseconds(std::max(0, Config().latencyMs)), std::move(action));
}

TestConsent::FormPresenter TestConsentCore::Presenter() const {
  std::lock_guard lock(mutex_);
  return presenter_;
}

void TestConsentCore::SetPresenter(TestConsent::FormPresenter presenter) {
  std::lock_guard lock(mutex_);
  presenter_ = std::move(presenter);
}

}  // namespace pl::ads::detail
