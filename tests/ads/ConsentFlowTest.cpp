/*
 * Tests the consent flow from the status update through loading, showing and dismissing a form,
 * and the start of the ads manager by its starter component. The fixture's presenter counts each
 * form and dismisses it at once, so a flow runs to its end within a few steps. Results are read
 * from the form the manager holds, the form count and the logged errors.
 */
#include <gtest/gtest.h>

#include "AdsFixture.h"
#include "ads/AdsStarter.h"
#include "ads/ConsentManager.h"

namespace pl::testing {
namespace {

class ConsentFlowTest : public AdsFixture {
 protected:
  // The count goes up before beforeDismiss runs, so a hook can tell which form is on screen. The
  // hook runs before the dismissal and can still change what the SDK does next.
  ConsentFlowTest() {
    consent.SetPresenter([this](std::function<void()> onDismissed) {
      ++formsShown;
      if (beforeDismiss) beforeDismiss();
      onDismissed();
    });
  }

  // Returns only after eight steps, when the flow is expected to have settled.
  ConsentManager* Run() {
    auto* ump = engine.CreateObject("Ump")->AddComponent<ConsentManager>();
    Step(8);
    return ump;
  }
  int Errors() const {
    int n = 0;
    for (const auto& line : log.Lines()) n += line.level == LogLevel::Error;
    return n;
  }

  int formsShown = 0;
  std::function<void()> beforeDismiss;
};

// Holding a form and showing it are separate: with NotRequired a form is held but not shown. In
// the Required row one form is shown, and a form is held again afterwards.
TEST_F(ConsentFlowTest, Sequence) {
  struct Row {
    const char* name;
    ads::ConsentStatus status;
    bool formAvailable;
    bool updateFails;
    bool formHeld;
    int shown;
    int errors;
  } rows[] = {
      {"no form available", ads::ConsentStatus::Required, false, false, false, 0, 0},
      {"outside any consent region", ads::ConsentStatus::NotRequired, true, false, true, 0, 0},
      {"consent required, then obtained", ads::ConsentStatus::Required, true, false, true, 1, 0},
      {"update fails", ads::ConsentStatus::Required, true, true, false, 0, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The rows share one consent SDK and one log, so settings and errors of the previous row have
    // to go first.
    consent.Reset();
    consent.SetStatusOnUpdate(row.status);
    consent.SetFormAvailable(row.formAvailable);
    consent.SetUpdateFails(row.updateFails);
    formsShown = 0;
    log.Clear();
    ConsentManager* ump = Run();
    EXPECT_FALSE(consent.LastRequestParameters().tagForUnderAgeOfConsent);
    EXPECT_EQ(static_cast<bool>(ump->ConsentFormHeld()), row.formHeld);
    EXPECT_EQ(formsShown, row.shown);
    EXPECT_EQ(Errors(), row.errors);
    // Removed so that the next row runs with its own manager alone.
    engine.DestroyImmediate(ump->gameObject());
  }
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Consent error 1: The consent information could not be updated."));
  EXPECT_FALSE(store.HasKey("userConsent")) << "the consent flow does not touch the ads' consent flag";
}

TEST_F(ConsentFlowTest, DismissedFormIsReplacedByAFreshOne) {
  consent.SetStatusOnUpdate(ads::ConsentStatus::Required);
  std::shared_ptr<ads::ConsentForm> firstForm;
  ConsentManager* ump = nullptr;
  // Reads the held form while it is still on screen. Run() would hand over the manager only after
  // all its steps, too late for this hook, so the test creates it by hand.
  beforeDismiss = [&] { firstForm = ump ? ump->ConsentFormHeld() : nullptr; };
  ump = engine.CreateObject("Ump")->AddComponent<ConsentManager>();
  Step(8);
  EXPECT_EQ(formsShown, 1);
  ASSERT_TRUE(ump->ConsentFormHeld());
  // The shared pointer keeps the first form alive, so a new form cannot reuse its address and
  // compare equal by chance.
  EXPECT_NE(ump->ConsentFormHeld(), firstForm) << "a new form is loaded after the dismissal";
  EXPECT_EQ(consent.GetConsentStatus(), ads::ConsentStatus::Obtained);
}

// The status stays Required after each dismissal, so each new form is shown in turn. Making the
// load fail during the second form ends the chain at exactly two.
TEST_F(ConsentFlowTest, StillRequiredAfterADismissalShowsTheNextFormAtOnce) {
  auto config = consent.Config();
  config.statusOnUpdate = ads::ConsentStatus::Required;
  config.statusAfterDismiss = ads::ConsentStatus::Required;
  consent.SetConfig(config);
  beforeDismiss = [&] {
    if (formsShown == 2) consent.SetLoadFails(true);
  };
  Run();
  EXPECT_EQ(formsShown, 2);
  EXPECT_EQ(Errors(), 1) << "the failed load after the second dismissal ends the flow";
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Consent error 4: The test consent SDK is set to fail loading the form."));
}

TEST_F(ConsentFlowTest, FailureToShowIsLoggedOnce) {
  consent.SetStatusOnUpdate(ads::ConsentStatus::Required);
  // The form loads but cannot be shown, so the presenter is not reached and the count stays 0.
  consent.SetShowFails(true);
  Run();
  EXPECT_EQ(formsShown, 0);
  EXPECT_EQ(Errors(), 1);
}

// Loading the scene alone does not initialise anything; the starter acts in the following step,
// and the ads manager exists from then on.
TEST_F(ConsentFlowTest, TrackingStarterInitialisesTheAdsManagerWhenItsSceneStarts) {
  engine.scenes().Register("First", [](Engine& e) {
    e.CreateObject("Starter")->AddComponent<AdsStarter>();
  });
  LoadNow("First");
  EXPECT_FALSE(log.Contains("Init admob"));
  Step();
  EXPECT_TRUE(log.Contains("Init admob"));
  ASSERT_TRUE(engine.Find("AdsManager"));
  Step(3);
  EXPECT_TRUE(log.Contains(" Preload Ad Requests..."));
}

}  // namespace
}  // namespace pl::testing
