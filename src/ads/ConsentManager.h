#pragma once

#include <memory>
#include <optional>

#include "platform/ads_sdk/ConsentSdk.h"
#include "platform/engine/Behaviour.h"

namespace pl {

namespace ads_detail {
class MainThreadRelay;
}

// Runs the user-consent form of the consent SDK (the engine service ads::ConsentSdk) when its
// scene starts: refresh the consent information, load the form when one is available, show it
// while consent is required, and load a fresh one after each dismissal. Every error ends the
// sequence after one error line. The SDK's answers are handled on the main thread.
class ConsentManager : public Behaviour {
  PL_BEHAVIOUR(ConsentManager)
 public:
  ConsentManager();
  ~ConsentManager() override;

  void Start() override;
  void OnDestroy() override;

  void OnConsentInfoUpdated(std::optional<ads::ConsentError> error);
  void LoadConsentForm();
  void OnLoadConsentForm(std::shared_ptr<ads::ConsentForm> form, std::optional<ads::ConsentError> error);
  void OnShowForm(std::optional<ads::ConsentError> error);

  // The form last loaded; null until a load succeeds.
  const std::shared_ptr<ads::ConsentForm>& ConsentFormHeld() const { return consentForm_; }

 private:
  ads::ConsentSdk* Sdk();

  std::shared_ptr<ads::ConsentForm> consentForm_;
  std::shared_ptr<ads_detail::MainThreadRelay> relay_;
};

}  // namespace pl
