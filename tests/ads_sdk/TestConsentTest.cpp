/*
 * Walks a test consent service through its flow of info update, form load and form display,
 * watching the consent status move. The status starts as Unknown, takes the configured region's
 * value on an update, and becomes Obtained when a form is dismissed. The fixture's helpers turn
 * callbacks into return values, which works because immediate mode answers inside the call. The
 * final test leaves that mode off and waits for an answer from another thread.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "platform/ads_sdk/TestConsent.h"

namespace pl::ads {
namespace {

using namespace std::chrono_literals;

// Reduces an error to its code so it can be compared directly. No error gives nullopt, which is
// unequal to any code.
std::optional<ConsentErrorCode> Code(const std::optional<ConsentError>& e) {
  if (!e) return std::nullopt;
  return e->code;
}

class TestConsentTest : public ::testing::Test {
 protected:
  TestConsentTest() { consent.SetImmediate(true); }

  std::optional<ConsentError> Update() {
    std::optional<ConsentError> result;
    consent.RequestConsentInfoUpdate({}, [&](std::optional<ConsentError> e) { result = e; });
    return result;
  }
  // Passing no `error` suits callers that check only the form. A null form is the sign of a failed
  // load.
  std::shared_ptr<ConsentForm> Load(std::optional<ConsentError>* error = nullptr) {
    std::shared_ptr<ConsentForm> form;
    consent.LoadConsentForm([&](std::shared_ptr<ConsentForm> f, std::optional<ConsentError> e) {
      form = f;
      if (error) *error = e;
    });
    return form;
  }
  std::optional<ConsentError> Show(ConsentForm& form) {
    // Starts as an error so that a callback that does not run shows up as a failure. A nullopt
    // result can then come only from a real answer.
    std::optional<ConsentError> result{ConsentError{ConsentErrorCode::InternalError, "unanswered"}};
    form.Show([&](std::optional<ConsentError> e) { result = e; });
    return result;
  }

  TestConsent consent;
};

TEST_F(TestConsentTest, NothingIsKnownBeforeAnUpdate) {
  EXPECT_EQ(consent.GetConsentStatus(), ConsentStatus::Unknown);
  EXPECT_FALSE(consent.IsConsentFormAvailable());
  std::optional<ConsentError> error;
  EXPECT_FALSE(Load(&error));
  EXPECT_EQ(Code(error), ConsentErrorCode::FormUnavailable);
}

TEST_F(TestConsentTest, UpdateLoadShowByRegion) {
  struct Case {
    ConsentStatus region;
    bool formAvailable;
  } cases[] = {{ConsentStatus::Required, true},
               {ConsentStatus::NotRequired, true},
               {ConsentStatus::Required, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.region));
    // Without the reset, the Obtained status left by one case would carry over into the next.
    consent.Reset();
    consent.SetStatusOnUpdate(c.region);
    consent.SetFormAvailable(c.formAvailable);
    consent.RequestConsentInfoUpdate({.tagForUnderAgeOfConsent = true},
                                     [](std::optional<ConsentError> e) { EXPECT_FALSE(e); });
    EXPECT_TRUE(consent.LastRequestParameters().tagForUnderAgeOfConsent);
    EXPECT_EQ(consent.GetConsentStatus(), c.region);
    EXPECT_EQ(consent.IsConsentFormAvailable(), c.formAvailable);
    auto form = Load();
    EXPECT_EQ(form != nullptr, c.formAvailable);
    // The case without a form ends here, as there is nothing to show. The others must reach
    // Obtained, including the region where consent is not required.
    if (!form) continue;
    EXPECT_EQ(Show(*form), std::nullopt);
    EXPECT_EQ(consent.GetConsentStatus(), ConsentStatus::Obtained);
    // A form can be shown once, so the repeat is refused.
    EXPECT_EQ(Code(Show(*form)), ConsentErrorCode::FormAlreadyUsed);
  }
}

TEST_F(TestConsentTest, ConfiguredFailures) {
  // One failure is switched on at a time, and the one before is switched off, so the error code
  // identifies the step that failed.
  consent.SetUpdateFails(true);
  EXPECT_EQ(Code(Update()), ConsentErrorCode::NetworkError);
  EXPECT_EQ(consent.GetConsentStatus(), ConsentStatus::Unknown);

  consent.SetUpdateFails(false);
  // A good update has to come first, or the load would report FormUnavailable instead of the
  // configured LoadFailed.
  EXPECT_EQ(Update(), std::nullopt);
  consent.SetLoadFails(true);
  std::optional<ConsentError> error;
  EXPECT_FALSE(Load(&error));
  EXPECT_EQ(Code(error), ConsentErrorCode::LoadFailed);

  consent.SetLoadFails(false);
  consent.SetShowFails(true);
  auto form = Load();
  ASSERT_TRUE(form);
  EXPECT_EQ(Code(Show(*form)), ConsentErrorCode::ShowFailed);
  // The value from the good update remains, since a failed show must not count as consent.
  EXPECT_EQ(consent.GetConsentStatus(), ConsentStatus::NotRequired);
}

TEST_F(TestConsentTest, PresenterDecidesWhenTheFormIsDismissed) {
  std::function<void()> dismiss;
  consent.SetPresenter([&](std::function<void()> onDismissed) { dismiss = std::move(onDismissed); });
  consent.SetStatusOnUpdate(ConsentStatus::Required);
  Update();
  auto form = Load();
  ASSERT_TRUE(form);
  int dismissed = 0;
  form->Show([&](std::optional<ConsentError> e) {
    EXPECT_FALSE(e);
    ++dismissed;
  });
  // Calling an empty std::function throws, so the test stops here if the presenter did not run.
  ASSERT_TRUE(dismiss);
  EXPECT_EQ(dismissed, 0);
  EXPECT_EQ(consent.GetConsentStatus(), ConsentStatus::Required);
  dismiss();
  // A repeated dismissal must neither answer again nor change the status.
  dismiss();
  EXPECT_EQ(dismissed, 1);
  EXPECT_EQ(consent.GetConsentStatus(), ConsentStatus::Obtained);
}

TEST(TestConsentThreadedTest, AnswersOnTheWorkerAfterTheLatency) {
  TestConsent consent;
  consent.SetLatency(50);
  std::promise<std::thread::id> answered;
  // Started before the request so the measured time contains the full latency. Only a lower bound
  // is checked, as a busy machine may take longer.
  auto start = std::chrono::steady_clock::now();
  consent.RequestConsentInfoUpdate(
      {}, [&](std::optional<ConsentError>) { answered.set_value(std::this_thread::get_id()); });
  // Fetching the future after the request is fine: the promise keeps its value even if the worker
  // has already set it.
  auto future = answered.get_future();
  ASSERT_EQ(future.wait_for(5s), std::future_status::ready);
  EXPECT_NE(future.get(), std::this_thread::get_id());
  EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
  // The future turns ready while the callback may still be running on the worker. Waiting for idle
  // lets the worker finish before the status is read.
  ASSERT_TRUE(consent.WaitIdle(5s));
  EXPECT_EQ(consent.GetConsentStatus(), ConsentStatus::NotRequired);
}

}  // namespace
}  // namespace pl::ads
