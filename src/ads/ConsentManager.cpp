#include "ads/ConsentManager.h"

#include "ads/internal/MainThreadRelay.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace pl {

using Hop = ads_detail::RelayHop<ConsentManager>;

// Shared because pending SDK callbacks hold the relay too and may outlive this object.
ConsentManager::ConsentManager()
    : relay_(std::make_shared<ads_detail::MainThreadRelay>(engine().mainThread())) {}

ConsentManager::~ConsentManager() { relay_->Close(); }

// The destructor closes the relay as well; closing twice is harmless.
void ConsentManager::OnDestroy() { relay_->Close(); }

ads::ConsentSdk* ConsentManager::Sdk() {
  ads::ConsentSdk* sdk = engine().Service<ads::ConsentSdk>();
  if (!sdk) Log::Warning("ConsentManager: no consent SDK; the program must set the ads::ConsentSdk service. Consent is not asked.");
  return sdk;
}

void ConsentManager::Start() {
  ads::ConsentSdk* sdk = Sdk();
  if (!sdk) return;
  ads::ConsentRequestParameters parameters;
  parameters.tagForUnderAgeOfConsent = false;
  Hop hop{relay_, Ref<ConsentManager>(this)};
  // Captures the hop by value instead of this, since the answer may come after the behaviour is
  // gone.
  sdk->RequestConsentInfoUpdate(parameters, [hop](std::optional<ads::ConsentError> error) {
    hop([error](ConsentManager& m) { m.OnConsentInfoUpdated(error); });
  });
}

void ConsentManager::OnConsentInfoUpdated(std::optional<ads::ConsentError> error) {
  if (error) {
    Log::Error(error->ToString());
    return;
  }
  ads::ConsentSdk* sdk = Sdk();
  if (sdk && sdk->IsConsentFormAvailable()) LoadConsentForm();
}

void ConsentManager::LoadConsentForm() {
  ads::ConsentSdk* sdk = Sdk();
  if (!sdk) return;
  Hop hop{relay_, Ref<ConsentManager>(this)};
  sdk->LoadConsentForm([hop](std::shared_ptr<ads::ConsentForm> form, std::optional<ads::ConsentError> error) {
    hop([form, error](ConsentManager& m) { m.OnLoadConsentForm(form, error); });
  });
}

void ConsentManager::OnLoadConsentForm(std::shared_ptr<ads::ConsentForm> form, std::optional<ads::ConsentError> error) {
  if (error || !form) {
    Log::Error(error ? error->ToString() : "The consent SDK answered a form load with neither a form nor an error.");
    return;
  }
  consentForm_ = std::move(form);
  ads::ConsentSdk* sdk = Sdk();
  if (!sdk || sdk->GetConsentStatus() != ads::ConsentStatus::Required) return;
  Hop hop{relay_, Ref<ConsentManager>(this)};
  consentForm_->Show([hop](std::optional<ads::ConsentError> showError) {
    hop([showError](ConsentManager& m) { m.OnShowForm(showError); });
  });
}

void ConsentManager::OnShowForm(std::optional<ads::ConsentError> error) {
  if (error) {
    Log::Error(error->ToString());
    return;
  }
  LoadConsentForm();
}

}  // namespace pl
