/*
 * Shows a simulated consent form and reports its dismissal or an error through one callback. Show
 * checks the form and waits out the latency, then Present hands over to a presenter or, without
 * one, to a display timer.
 */
#include "platform/ads_sdk/internal/TestConsentForm.h"

namespace pl::ads::detail {

void TestConsentForm::Show(DismissedCallback onDismissed) {
  auto core = core_.lock();
  if (!core || !onDismissed) return;
  std::optional<ConsentError> error;
  // The exchange uses the form up even when the configuration then makes this show fail, so a
  // retry reports FormAlreadyUsed.
  if (used_.exchange(true)) {
    error = ConsentError{ConsentErrorCode::FormAlreadyUsed,
                         "The consent form has already been shown; load a new one."};
  } else if (core->Config().showFails) {
    error = ConsentError{ConsentErrorCode::ShowFailed,
                         "The test consent SDK is set to fail showing the form."};
  }
  if (error) {
    core->PostAfterLatency([error, onDismissed = std::move(onDismissed)] { onDismissed(error); });
    return;
  }
  auto self = shared_from_this();
  core->PostAfterLatency([self, onDismissed = std::move(onDismissed)]() mutable {
    if (auto c = self->core_.lock()) self->Present(c, std::move(onDismissed));
  });
}

void TestConsentForm::Present(const std::shared_ptr<TestConsentCore>& core,
                              DismissedCallback onDismissed) {
  std::weak_ptr<TestConsentCore> weak = core;
  auto dismiss = [weak, onDismissed = std::move(onDismissed)] {
    // The status changes before the callback runs, so the callback already reads the new one.
    if (auto c = weak.lock()) c->SetStatus(c->Config().statusAfterDismiss);
    onDismissed(std::nullopt);
  };
  if (auto presenter = core->Presenter()) {
    auto once = std::make_shared<std::atomic<bool>>(false);
    presenter([weak, once, dismiss] {
      // The presenter may call its dismissal repeatedly; the shared flag lets only the first call
      // through.
      if (once->exchange(true)) return;
      if (auto c = weak.lock()) c->Post(std::chrono::milliseconds(0), dismiss);
    });
  } else {
    core->Post(std::chrono::milliseconds(std::max(0, core->Config().displayMs)), dismiss);
  }
}

}  // namespace pl::ads::detail
