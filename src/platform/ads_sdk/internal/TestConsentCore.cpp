#include "platform/ads_sdk/internal/TestConsentCore.h"

namespace pl::ads::detail {

ConsentStatus TestConsentCore::Status() const { return Read(status_); }

void TestConsentCore::SetStatus(ConsentStatus status) { Write(status_, status); }

bool TestConsentCore::FormAvailable() const { return Read(form_available_); }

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

ConsentRequestParameters TestConsentCore::LastParameters() const { return Read(last_parameters_); }

}  // namespace pl::ads::detail
