/*
 * Declares a consent form that can be shown once and holds the shared consent state weakly. A
 * shared_ptr must own it before Show, which keeps the form alive through the queued work.
 */
#pragma once

#include <atomic>
#include <memory>

#include "platform/ads_sdk/ConsentForm.h"
#include "platform/ads_sdk/internal/TestConsentCore.h"

namespace pl::ads::detail {

class TestConsentForm final : public ConsentForm,
                              public std::enable_shared_from_this<TestConsentForm> {
 public:
  explicit TestConsentForm(std::weak_ptr<TestConsentCore> core) : core_(std::move(core)) {}

  void Show(DismissedCallback onDismissed) override;

 private:
  void Present(const std::shared_ptr<TestConsentCore>& core, DismissedCallback onDismissed);

  std::weak_ptr<TestConsentCore> core_;
  std::atomic<bool> used_{false};
};

}  // namespace pl::ads::detail
