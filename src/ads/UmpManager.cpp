/*
 * Runs the consent sequence on the ads::ConsentSdk service that ConsentManager also uses, but with
 * its own relay and form, so the two share no state of their own. Start requests the consent
 * information, and each On method handles one answer and issues the next request. Answers pass
 * through a Hop, so these methods run on the main thread at a later frame, not inside the SDK's
 * callback.
 */
#include "ads/UmpManager.h"

#include "ads/internal/MainThreadRelay.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace pl {

using Hop = ads_detail::RelayHop<UmpManager>;

UmpManager::UmpManager()
    : relay_(std::make_shared<ads_detail::MainThreadRelay>(engine().mainThread())) {}

// Covers destruction without a prior OnDestroy; answers arriving after the close are dropped.
UmpManager::~UmpManager() { relay_->Close(); }

void UmpManager::OnDestroy() { relay_->Close(); }

// Looked up anew for each step, so a missing service logs a warning and ends the sequence at that
// step.
ads::ConsentSdk* UmpManager::Sdk() {
  ads::ConsentSdk* sdk = engine().Service<ads::ConsentSdk>();
  if (!sdk) Log::Warning("UmpManager: no consent SDK; the program must set the ads::ConsentSdk service. Consent is not asked.");
  return sdk;
}

void UmpManager::Start() {
  ads::ConsentSdk* sdk = Sdk();
  if (!sdk) return;
  ads::ConsentRequestParameters parameters;
  parameters.tagForUnderAgeOfConsent = false;
  Hop hop{relay_, Ref<UmpManager>(this)};
  sdk->RequestConsentInfoUpdate(parameters, [hop](std::optional<ads::ConsentError> error) {
    hop([error](UmpManager& m) { m.OnConsentInfoUpdated(error); });
  });
}

void UmpManager::OnConsentInfoUpdated(std::optional<ads::ConsentError> error) {
  if (error) {
    Log::Error(error->ToString());
    return;
  }
  ads::ConsentSdk* sdk = Sdk();
  // With no form available the sequence ends here without a log line.
  if (sdk && sdk->IsConsentFormAvailable()) LoadConsentForm();
}

void UmpManager::LoadConsentForm() {
  ads::ConsentSdk* sdk = Sdk();
  if (!sdk) return;
  Hop hop{relay_, Ref<UmpManager>(this)};
  sdk->LoadConsentForm([hop](std::shared_ptr<ads::ConsentForm> form, std::optional<ads::ConsentError> error) {
    hop([form, error](UmpManager& m) { m.OnLoadConsentForm(form, error); });
  });
}

void UmpManager::OnLoadConsentForm(std::shared_ptr<ads::ConsentForm> form, std::optional<ads::ConsentError> error) {
  if (error || !form) {
    Log::Error(error ? error->ToString() : "The consent SDK answered a form load with neither a form nor an error.");
    return;
  }
  _consentForm = std::move(form);
  ads::ConsentSdk* sdk = Sdk();
  // This check ends the cycle: a form loaded after a dismissal is shown only if the status is
  // still Required; otherwise it is just kept.
  if (!sdk || sdk->GetConsentStatus() != ads::ConsentStatus::Required) return;
  Hop hop{relay_, Ref<UmpManager>(this)};
  _consentForm->Show([hop](std::optional<ads::ConsentError> showError) {
    hop([showError](UmpManager& m) { m.OnShowForm(showError); });
  });
}

void UmpManager::OnShowForm(std::optional<ads::ConsentError> error) {
  if (error) {
    Log::Error(error->ToString());
    return;
  }
  // Prepares the next form after a dismissal; OnLoadConsentForm decides whether to show it.
  LoadConsentForm();
}

}  // namespace pl
