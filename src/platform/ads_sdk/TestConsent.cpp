/*
 * Forwards consent calls to a shared core, which holds the configuration and status and delivers
 * the delayed answers. A request reads its failure settings when it is called, then posts a job
 * that hands the result to the callback. Those jobs hold the core weakly, so a queued answer does
 * not keep it alive. Callers update the consent information first and load a form afterwards.
 */
#include "platform/ads_sdk/TestConsent.h"

#include <algorithm>

#include "platform/ads_sdk/internal/AdNetworkConfigFile.h"
#include "platform/ads_sdk/internal/TestConsentCore.h"
#include "platform/ads_sdk/internal/TestConsentForm.h"

namespace pl::ads {

TestConsent::TestConsent() : core_(std::make_shared<detail::TestConsentCore>()) {}

// Delegating first gives LoadConfig a core to edit; its return value is dropped here.
TestConsent::TestConsent(const std::filesystem::path& configPath) : TestConsent() {
  LoadConfig(configPath);
}

// Stop is explicit because a running job may have locked its weak pointer and so hold the core
// past this point.
TestConsent::~TestConsent() { core_->Stop(); }

void TestConsent::RequestConsentInfoUpdate(const ConsentRequestParameters& parameters,
                                           UpdateCallback onUpdated) {
  // Read now rather than in the job, so SetUpdateFails called during the latency affects the next
  // request, not this one.
  bool fails = core_->Config().updateFails;
  std::weak_ptr<detail::TestConsentCore> weak = core_;
  core_->PostAfterLatency([weak, parameters, fails, onUpdated = std::move(onUpdated)] {
    auto core = weak.lock();
    if (!core) return;
    std::optional<ConsentError> error;
    if (fails) {
      error = ConsentError{ConsentErrorCode::NetworkError,
                           "The consent information could not be updated."};
    } else {
      // Runs before the callback, which can therefore already query the updated core.
      core->ApplyUpdate(parameters);
    }
    if (onUpdated) onUpdated(error);
  });
}

bool TestConsent::IsConsentFormAvailable() const { return core_->FormAvailable(); }

ConsentStatus TestConsent::GetConsentStatus() const { return core_->Status(); }

void TestConsent::LoadConsentForm(LoadFormCallback onLoaded) {
  std::optional<ConsentError> error;
  // Availability is tested first, so FormUnavailable wins when loadFails is set too. Both are
  // judged at call time, but the error still travels through PostAfterLatency like a success.
  if (!core_->FormAvailable()) {
    error = ConsentError{ConsentErrorCode::FormUnavailable,
                         "No consent form is available; update the consent information first."};
  } else if (core_->Config().loadFails) {
    error = ConsentError{ConsentErrorCode::LoadFailed,
                         "The test consent SDK is set to fail loading the form."};
  }
  std::weak_ptr<detail::TestConsentCore> weak = core_;
  core_->PostAfterLatency([weak, error, onLoaded = std::move(onLoaded)] {
    if (!onLoaded) return;
    if (error) {
      onLoaded(nullptr, error);
    } else {
      onLoaded(std::make_shared<detail::TestConsentForm>(weak), std::nullopt);
    }
  });
}

void TestConsent::Reset() { core_->Reset(); }

bool TestConsent::LoadConfig(const std::filesystem::path& path) {
  auto root = detail::AdNetworkConfigFile::Read(path);
  if (!root) {
    // An unreadable file resets earlier settings too, instead of leaving them in force.
    core_->Edit([](TestConsentConfig& c) { c = {}; });
    return false;
  }
  // Must start true, since parsing can only lower it to false.
  bool clean = true;
  TestConsentConfig config = detail::AdNetworkConfigFile::ParseConsent(*root, path.string(), clean);
  core_->Edit([&](TestConsentConfig& c) { c = config; });
  return clean;
}

void TestConsent::SetConfig(const TestConsentConfig& config) {
  core_->Edit([&](TestConsentConfig& c) { c = config; });
}

TestConsentConfig TestConsent::Config() const { return core_->Config(); }

void TestConsent::SetStatusOnUpdate(ConsentStatus status) {
  core_->Edit([&](TestConsentConfig& c) { c.statusOnUpdate = status; });
}

void TestConsent::SetFormAvailable(bool available) {
  core_->Edit([&](TestConsentConfig& c) { c.formAvailable = available; });
}

void TestConsent::SetUpdateFails(bool fails) {
  core_->Edit([&](TestConsentConfig& c) { c.updateFails = fails; });
}

void TestConsent::SetLoadFails(bool fails) {
  core_->Edit([&](TestConsentConfig& c) { c.loadFails = fails; });
}

void TestConsent::SetShowFails(bool fails) {
  core_->Edit([&](TestConsentConfig& c) { c.showFails = fails; });
}

void TestConsent::SetLatency(int ms) {
  // A negative value is stored as 0, for example -50 becomes 0.
  core_->Edit([&](TestConsentConfig& c) { c.latencyMs = std::max(0, ms); });
}

ConsentRequestParameters TestConsent::LastRequestParameters() const {
  return core_->LastParameters();
}

void TestConsent::SetImmediate(bool immediate) { core_->SetImmediate(immediate); }

bool TestConsent::Immediate() const { return core_->Immediate(); }

void TestConsent::SetPresenter(FormPresenter presenter) { core_->SetPresenter(std::move(presenter)); }

bool TestConsent::WaitIdle(std::chrono::milliseconds timeout) { return core_->WaitIdle(timeout); }

}  // namespace pl::ads
