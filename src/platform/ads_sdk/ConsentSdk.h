#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/ads_sdk/ConsentError.h"
#include "platform/ads_sdk/ConsentForm.h"
#include "platform/ads_sdk/ConsentRequestParameters.h"
#include "platform/ads_sdk/ConsentStatus.h"

namespace pl::ads {

// The user-consent SDK. Callbacks come on the SDK's own thread (or inside the call for an
// implementation in immediate mode).
class ConsentSdk {
 public:
  using UpdateCallback = std::function<void(std::optional<ConsentError> error)>;
  // Exactly one of form and error is set.
  using LoadFormCallback =
      std::function<void(std::shared_ptr<ConsentForm> form, std::optional<ConsentError> error)>;

  virtual ~ConsentSdk() = default;

  // Refreshes the consent status and form availability; error empty on success.
  virtual void RequestConsentInfoUpdate(const ConsentRequestParameters& parameters,
                                        UpdateCallback onUpdated) = 0;
  // False until an update has succeeded.
  virtual bool IsConsentFormAvailable() const = 0;
  virtual ConsentStatus GetConsentStatus() const = 0;
  virtual void LoadConsentForm(LoadFormCallback onLoaded) = 0;
  // Forgets the consent information: status Unknown, no form available.
  virtual void Reset() = 0;
};

}  // namespace pl::ads
