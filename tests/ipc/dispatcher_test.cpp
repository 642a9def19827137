#include <functional>
#include <vector>

#include "ipc/async/dispatcher_thread.h"
#include "tests/ipc/endpoint.h"
#include "tests/support/results.h"

namespace {

// Any kind of handler or callback, made from a function.
struct Action final : KivFmwWaitHandler, KivFmwAsyncCallback, KivFmwTimerHandler, KivFmwSignalHandler {
  explicit Action(std::function<void()> function = [] {}) : body(std::move(function)) {}

  void OnSignalled(KivBasWaitHandle&) override { Invoke(); }
  void OnTimer(void*) override { Invoke(); }
  void OnSignal(KivFmwAsyncSignal&) override { Invoke(); }
  void Invoke() override {
    body();
    calls.Add();
  }

  std::function<void()> body;
  Occurrences calls;
};

constexpr uint64_t kMs = 10'000;

class Timers : public testing::Test {
 protected:
  void SetUp() override { now_ = 10'000'000 * kMs; }

  static inline uint64_t now_;
  KivFmwTimerQueue queue_{[] { return now_; }};
  KivFmwTimer first_{queue_}, second_{queue_};
  Action action_;
};

TEST_F(Timers, AClockSetBackDelaysNothing) {
  EXPECT_EQ(queue_.MillisecondsToNext(), -1);
  ASSERT_OK(first_.Schedule(100, action_, nullptr));
  ASSERT_OK(second_.Schedule(100, action_, nullptr));
  now_ -= 3'600'000 * kMs;
  EXPECT_EQ(queue_.MillisecondsToNext(), 100);
  now_ += 98 * kMs + kMs / 2;
  EXPECT_EQ(queue_.MillisecondsToNext(), 1);
  queue_.UpdateNow();
  now_ += 5 * kMs;
  EXPECT_EQ(queue_.MillisecondsToNext(), 0);
  queue_.RunExpired(KivFmwTimerQueue::Now::kStored);
  EXPECT_EQ(action_.calls.Count(), 0);
  queue_.RunExpired(KivFmwTimerQueue::Now::kFresh);
  EXPECT_EQ(action_.calls.Count(), 2);
}

TEST_F(Timers, AreScheduledOnceUntilReset) {
  Action slow([] { now_ += 50 * kMs; });
  EXPECT_EQ(first_.Schedule(-1, slow, nullptr), BAS_E_INVALIDARG);
  ASSERT_OK(first_.Schedule(0, slow, nullptr));
  ASSERT_OK(second_.Schedule(50, action_, nullptr));
  queue_.RunExpired(KivFmwTimerQueue::Now::kFresh);
  EXPECT_EQ(action_.calls.Count(), 1);

  EXPECT_EQ(first_.Schedule(0, slow, nullptr), BAS_W_STILL_ACTIVE);
  first_.Reset();
  ASSERT_OK(first_.Schedule(0, slow, nullptr));
  first_.Reset();
  EXPECT_EQ(queue_.MillisecondsToNext(), -1);
}

class Dispatcher : public testing::Test {
 protected:
  void SetUp() override { ASSERT_OK(dispatcher_.Initialize()); }

  KivFmwAsyncDispatcherThread thread_;
  KivFmwAsyncDispatcher& dispatcher_ = thread_.GetDispatcher();
};

TEST_F(Dispatcher, SkipsAHandlerThatWasRemovedInTheSameCycle) {
  KivBasEvent shared, other;
  Action second, of_other, third;
  Action first([&] {
    dispatcher_.Unregister(shared, first);
    dispatcher_.Unregister(shared, second);
    dispatcher_.Unregister(other, of_other);
  });
  for (KivBasEvent* event : {&shared, &other}) {
    ASSERT_OK(event->Create(KivBasEventReset::kManual));
    ASSERT_OK(event->Set());
  }
  for (Action* action : {&first, &second, &third}) ASSERT_OK(dispatcher_.Register(shared, *action));
  ASSERT_OK(dispatcher_.Register(other, of_other));

  ASSERT_OK(thread_.Start());
  EXPECT_TRUE(third.calls.Await(3));
  ASSERT_OK(thread_.Stop());
  EXPECT_EQ(first.calls.Count(), 1);
  EXPECT_EQ(second.calls.Count() + of_other.calls.Count(), 0);
}

TEST_F(Dispatcher, ServesMoreObjectsThanOneWaitTakes) {
  std::vector<KivBasEvent> events(150);
  Action action;
  for (KivBasEvent& event : events) {
    ASSERT_OK(event.Create(KivBasEventReset::kAuto));
    ASSERT_OK(dispatcher_.Register(event, action));
  }
  ASSERT_OK(thread_.Start());
  for (size_t index : {3, 70, 149}) EXPECT_OK(events[index].Set());
  EXPECT_TRUE(action.calls.Await(3));
  ASSERT_OK(thread_.Stop());
}

TEST_F(Dispatcher, CountsItsUsersAndRunsAgainAfterAStop) {
  Action later, withdrawn;
  Action poster([&] {
    EXPECT_OK(dispatcher_.Post(withdrawn));
    EXPECT_OK(dispatcher_.Post(later));
    dispatcher_.Unpost(withdrawn);
  });
  ASSERT_OK(thread_.Start());
  ASSERT_OK(thread_.Start());
  ASSERT_OK(thread_.Stop());
  EXPECT_OK(dispatcher_.Post(poster));
  EXPECT_TRUE(later.calls.Await());
  ASSERT_OK(thread_.Stop());

  EXPECT_OK(dispatcher_.Post(poster));
  ASSERT_OK(thread_.Start());
  EXPECT_TRUE(later.calls.Await(2));
  ASSERT_OK(thread_.Stop());
  EXPECT_EQ(withdrawn.calls.Count(), 0);
}

TEST_F(Dispatcher, StopsWhileAHandlerKeepsTakingTheHostLock) {
  KivFmwAsyncSignal signal(dispatcher_.Signals());
  Action locker([&] {
    BasSleep(20);
    dispatcher_.Lock();
  });
  ASSERT_OK(dispatcher_.Signals().AddHandler(signal, locker));
  ASSERT_OK(signal.Activate());
  ASSERT_OK(thread_.Start());
  EXPECT_TRUE(locker.calls.Await());
  EXPECT_OK(dispatcher_.HostLock().Enter());
  EXPECT_OK(dispatcher_.HostLock().Leave());
  ASSERT_OK(thread_.Stop());
  dispatcher_.Signals().RemoveHandler(signal, locker);
}

TEST_F(Dispatcher, PostedWorkCanMendAWaitThatFails) {
  KivBasWaitHandle bad;
  bad.Attach(KivBasHandle(reinterpret_cast<HANDLE>(0x7FF0)));
  KivFmwTimer timer(dispatcher_.Timers());
  KivBasEvent good;
  Action of_bad, of_good, tick;
  Action mend([&] { dispatcher_.Unregister(bad, of_bad); });
  ASSERT_OK(good.Create(KivBasEventReset::kAuto));
  ASSERT_OK(dispatcher_.Register(bad, of_bad));
  ASSERT_OK(dispatcher_.Register(good, of_good));
  ASSERT_OK(timer.Schedule(0, tick, nullptr));

  ASSERT_OK(thread_.Start());
  EXPECT_TRUE(tick.calls.Await());
  EXPECT_OK(dispatcher_.Post(mend));
  EXPECT_OK(good.Set());
  EXPECT_TRUE(of_good.calls.Await());
  ASSERT_OK(thread_.Stop());
}

TEST(Signals, StayRaisedForTheHandlersThatAreLeft) {
  KivFmwAsyncSignalHub hub;
  ASSERT_OK(hub.Initialize());
  KivFmwAsyncSignal signal(hub), next(hub);
  Action stays, leaves;
  Action of_next([&] { next.Deactivate(); });
  ASSERT_OK(hub.AddHandler(signal, stays));
  ASSERT_OK(hub.AddHandler(signal, leaves));
  ASSERT_OK(hub.AddHandler(next, of_next));
  hub.RemoveHandler(signal, leaves);
  EXPECT_EQ(hub.Event().Wait(0), BAS_W_TIMEOUT);

  ASSERT_OK(signal.Activate());
  stays.body = [&] { EXPECT_OK(next.Activate()); };
  ASSERT_OK(hub.Process());
  EXPECT_EQ(of_next.calls.Count(), 0);
  EXPECT_OK(hub.Event().Wait(0));

  stays.body = [&] { signal.Deactivate(); };
  ASSERT_OK(hub.Process());
  EXPECT_EQ(hub.Event().Wait(0), BAS_W_TIMEOUT);
  EXPECT_EQ(stays.calls.Count(), 2);
  EXPECT_EQ(of_next.calls.Count(), 1);
  EXPECT_EQ(leaves.calls.Count(), 0);
}

TEST(Signals, OneLoweredAndRaisedAgainDuringAPassKeepsItsPlace) {
  KivFmwAsyncSignalHub hub;
  ASSERT_OK(hub.Initialize());
  KivFmwAsyncSignal first(hub), second(hub);
  Action of_second;
  Action of_first([&] {
    for (KivFmwAsyncSignal* signal : {&second, &first}) {
      signal->Deactivate();
      EXPECT_OK(signal->Activate());
    }
  });
  ASSERT_OK(hub.AddHandler(first, of_first));
  ASSERT_OK(hub.AddHandler(second, of_second));
  ASSERT_OK(first.Activate());
  ASSERT_OK(second.Activate());

  for (int pass = 1; pass <= 2; ++pass) {
    ASSERT_OK(hub.Process());
    EXPECT_EQ(of_first.calls.Count(), pass);
    EXPECT_EQ(of_second.calls.Count(), pass);
  }
  EXPECT_OK(hub.Event().Wait(0));
}

}  // namespace
