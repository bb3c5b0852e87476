#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/ads_sdk/ConsentSdk.h"
#include "platform/ads_sdk/TestConsentConfig.h"

namespace pl::ads {

namespace detail {
class TestConsentCore;
}

// The built-in consent SDK: answers on its own worker thread after the configured latency,
// or inside the call in immediate mode. All methods are thread-safe.
class TestConsent final : public ConsentSdk {
 public:
  // Called when a form is shown; call onDismissed (once, from any thread) when the user
  // closes it. Runs on the worker thread, or inside Show in immediate mode.
  using FormPresenter = std::function<void(std::function<void()> onDismissed)>;

  TestConsent();
  // Reads the "consent" section; a missing or broken file logs a warning and leaves the
  // built-in defaults.
  explicit TestConsent(const std::filesystem::path& configPath);
  // Stops the worker; answers still pending are dropped.
  ~TestConsent() override;
  TestConsent(const TestConsent&) = delete;
  TestConsent& operator=(const TestConsent&) = delete;

  void RequestConsentInfoUpdate(const ConsentRequestParameters& parameters,
                                UpdateCallback onUpdated) override;
  bool IsConsentFormAvailable() const override;
  ConsentStatus GetConsentStatus() const override;
  void LoadConsentForm(LoadFormCallback onLoaded) override;
  void Reset() override;

  // False (after a warning) when the file is missing or broken, in which case the built-in
  // defaults apply, or when some field was ignored. A file without the section is clean.
  bool LoadConfig(const std::filesystem::path& path);
  void SetConfig(const TestConsentConfig& config);
  TestConsentConfig Config() const;
  void SetStatusOnUpdate(ConsentStatus status);
  void SetFormAvailable(bool available);
  void SetUpdateFails(bool fails);
  void SetLoadFails(bool fails);
  void SetShowFails(bool fails);
  void SetLatency(int ms);
  // The parameters of the last update request.
  ConsentRequestParameters LastRequestParameters() const;

  void SetImmediate(bool immediate);
  bool Immediate() const;
  // An empty presenter means headless: a shown form is dismissed after the display time.
  void SetPresenter(FormPresenter presenter);
  // Threaded mode: waits until no answer is pending; false on time-out.
  bool WaitIdle(std::chrono::milliseconds timeout);

 private:
  std::shared_ptr<detail::TestConsentCore> core_;
};

}  // namespace pl::ads
