/*
 * Works out whether a banner is on screen from its loaded, hidden and destroyed flags, and
 * publishes the result to the shared core after each change. A load waits out the latency before
 * Answer settles it.
 */
#include "platform/ads_sdk/internal/TestBannerView.h"

namespace pl::ads::detail {

TestBannerView::TestBannerView(std::weak_ptr<TestAdNetworkCore> core, BannerInfo info)
    : core_(std::move(core)), info_(std::move(info)) {}

TestBannerView::~TestBannerView() {
  if (auto core = core_.lock()) core->SetBannerVisible(info_, false);
}

void TestBannerView::LoadAd(const AdRequest&) {
  auto core = core_.lock();
  if (!core) return;
  {
    std::lock_guard lock(mutex_);
    if (destroyed_) return;
  }
  auto error = core->LoadError(info_.adUnitId);
  auto self = shared_from_this();
  core->PostAfterLatency([self, error] { self->Answer(error); });
}

void TestBannerView::Answer(const std::optional<LoadAdError>& error) {
  {
    std::lock_guard lock(mutex_);
    // Checked again because the view may have been destroyed during the latency; then neither
    // event is raised.
    if (destroyed_) return;
    if (!error) {
      loaded_ = true;
      Publish();
    }
  }
  // Events go out after the lock is released, so a handler can call Show, Hide or Destroy on this
  // view without deadlocking.
  if (error) {
    LoadFailed.Emit(*error);
  } else {
    Loaded.Emit();
  }
}

void TestBannerView::Show() {
  std::lock_guard lock(mutex_);
  hidden_ = false;
  Publish();
}

void TestBannerView::Hide() {
  std::lock_guard lock(mutex_);
  hidden_ = true;
  Publish();
}

void TestBannerView::Destroy() {
  std::lock_guard lock(mutex_);
  destroyed_ = true;
  Publish();
}

void TestBannerView::Publish() {
  if (auto core = core_.lock()) core->SetBannerVisible(info_, loaded_ && !hidden_ && !destroyed_);
}

}  // namespace pl::ads::detail
