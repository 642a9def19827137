#include "net/http/engine.h"

#include <gtest/gtest.h>

#include <atomic>

#include "net/http/session.h"
#include "tests/support/results.h"

namespace {

constexpr uint32_t kPatienceMs = 60'000;

// A transfer without an address fails at once, inside libcurl.
constexpr KivBasResult kNoAddress = KivFmwHttpResultFromCurl(CURLE_URL_MALFORMAT);

// With an idle time this short, sends keep meeting a thread that is ending or has ended.
TEST(Engine, SendsWhatArrivesAsItFallsIdle) {
  KivBasCriticalSection lock;
  KivBasEvent completed;
  KivFmwCurlEasy easy;
  KivBasResult result = BAS_OK;
  KivFmwHttpEngine engine(lock, 1);
  ASSERT_OK(completed.Create(KivBasEventReset::kAuto));
  ASSERT_OK(easy.Create());
  ASSERT_OK(engine.Initialize());
  const auto on_end = [&](KivBasResult outcome) {
    result = outcome;
    (void)completed.Set();
  };
  for (uint32_t round = 0; round < 60; ++round) {
    // Holding the lock keeps the thread between the end of its wait and its decision.
    KivBasCsGuard guard;
    if (round % 2 == 0) (void)guard.Enter(lock);
    BasSleep(round % 5);
    ASSERT_OK(engine.Submit(easy.Get(), on_end, kInfinite));
    guard.Leave();
    ASSERT_OK(completed.Wait(kPatienceMs));
    ASSERT_EQ(result, kNoAddress);
  }
  EXPECT_EQ(engine.Cancel(easy.Get()), FMW_E_NO_ENDPOINT);
  engine.Stop();
  EXPECT_EQ(engine.Submit(easy.Get(), on_end, kInfinite), FMW_W_INTERRUPTED);
}

TEST(Engine, ARequestEndsOnlyAfterItsCompletion) {
  struct Sink : KivFmwHttpCompletionSink {
    void OnComplete(KivBasResult, KivBasRefPtr<KivFmwHttpResponse>, uint32_t) override {
      (void)entered.Set();
      BasSleep(200);
      left = true;
    }
    KivBasEvent entered;
    std::atomic<bool> left = false;
  } sink;
  ASSERT_OK(sink.entered.Create(KivBasEventReset::kManual));
  KivBasRefPtr<KivFmwHttpSession> session;
  KivBasRefPtr<KivFmwHttpRequest> request;
  ASSERT_OK(KivFmwHttpSession::Acquire(session));
  ASSERT_OK(session->CreateRequest(request));
  ASSERT_OK(request->SetMethod("GET"));
  ASSERT_OK(request->SendAsync(sink, 0));
  ASSERT_OK(sink.entered.Wait(kPatienceMs));
  request.Reset();
  EXPECT_TRUE(sink.left);
}

}  // namespace
