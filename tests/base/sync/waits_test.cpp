#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "base/native/nt_api.h"
#include "base/sync/event.h"
#include "base/sync/mutex.h"
#include "base/sync/semaphore.h"
#include "base/sync/wait_set.h"
#include "tests/support/results.h"

namespace {

using enum KivBasEventReset;

void Abandon(KivBasMutex& mutex) {
  std::thread([&] { EXPECT_OK(mutex.Wait()); }).join();
}

TEST(Event, ResetsByItselfOnlyWhenAutomatic) {
  for (KivBasEventReset reset : {kManual, kAuto}) {
    KivBasEvent event;
    EXPECT_OK(event.Wait());
    EXPECT_TRUE(Failed(event.Set()));
    ASSERT_OK(event.Create(reset));
    EXPECT_EQ(event.Wait(1), BAS_W_TIMEOUT);
    EXPECT_OK(event.Set());
    EXPECT_EQ(event.Create(reset), BAS_E_ALREADY_EXISTS);
    EXPECT_OK(event.Wait(0));
    EXPECT_EQ(event.Wait(0), reset == kManual ? BAS_OK : BAS_W_TIMEOUT);
    EXPECT_OK(event.Reset());
    EXPECT_EQ(event.Wait(0), BAS_W_TIMEOUT);
  }
}

TEST(Semaphore, AdmitsAsManyAsWereReleased) {
  KivBasSemaphore semaphore;
  ASSERT_OK(semaphore.Create());
  EXPECT_OK(semaphore.Release(2));
  for (KivBasResult expected : {BAS_OK, BAS_OK, BAS_W_TIMEOUT}) EXPECT_EQ(semaphore.Wait(0), expected);
}

TEST(Mutex, ReportsAnOwnerThatEnded) {
  ASSERT_OK(BasLoadNtApi());
  KivBasMutex mutex;
  ASSERT_OK(mutex.Create());
  EXPECT_TRUE(Failed(mutex.Release()));
  Abandon(mutex);
  EXPECT_EQ(mutex.Wait(), BAS_S_ABANDONED);
  EXPECT_OK(mutex.Release());

  KivBasWaitSet set;
  KivBasWaitHandle* signalled = nullptr;
  ASSERT_OK(set.Add(mutex));
  Abandon(mutex);
  EXPECT_EQ(set.WaitAny(kInfinite, &signalled), BAS_S_ABANDONED);
  EXPECT_EQ(signalled, &mutex);
}

TEST(WaitHandle, AnAliasWaitsOnItsTargetAndNeverClosesIt) {
  KivBasEvent event;
  ASSERT_OK(event.Create(kManual));
  KivBasWaitHandle near_alias, far_alias;
  near_alias.SetAlias(event);
  far_alias.SetAlias(near_alias);
  EXPECT_EQ(far_alias.Wait(0), BAS_W_TIMEOUT);

  KivBasWaitSet set;
  KivBasWaitHandle* signalled = nullptr;
  ASSERT_OK(set.Add(far_alias));
  EXPECT_OK(event.Set());
  EXPECT_OK(set.WaitAny(0, &signalled));
  EXPECT_EQ(signalled, &far_alias);

  EXPECT_OK(near_alias.Close());
  EXPECT_OK(event.Reset());
}

TEST(WaitHandle, DuplicatesOnlyAHandleOfItsOwnForAChild) {
  KivBasEvent event;
  KivBasHandle duplicate;
  EXPECT_EQ(event.DuplicateHandle(duplicate), BAS_E_INVALID_HANDLE);
  ASSERT_OK(event.Create(kManual));
  ASSERT_OK(event.DuplicateHandle(duplicate));
  DWORD flags = 0;
  EXPECT_TRUE(GetHandleInformation(duplicate.Get(), &flags) && flags == HANDLE_FLAG_INHERIT);
  EXPECT_TRUE(SetEvent(duplicate.Get()));
  EXPECT_OK(event.Wait(0));
}

// A set of automatic events that notes the threads which wait for it.
class EventSet : public KivBasWaitSet {
 public:
  explicit EventSet(size_t count) : events(count) {
    for (KivBasEvent& event : events) {
      EXPECT_OK(event.Create(kAuto));
      const KivBasResult added = Add(event);
      EXPECT_EQ(added, Size() > 64 ? BAS_S_WAIT_SET_LARGE : BAS_OK);
    }
  }

  void Set(const std::vector<size_t>& indexes) {
    for (size_t index : indexes) EXPECT_OK(events[index].Set());
  }

  std::vector<size_t> Collect(uint32_t timeout_ms, size_t room, KivBasResult expected = BAS_OK) {
    std::vector<KivBasWaitHandle*> members(room);
    size_t count = room;
    EXPECT_EQ(WaitAnyLarge(timeout_ms, members, count), expected);
    std::vector<size_t> indexes;
    for (size_t i = 0; i < count; ++i) indexes.push_back(static_cast<KivBasEvent*>(members[i]) - events.data());
    return indexes;
  }

  size_t WaitingThreads() {
    std::lock_guard guard(lock_);
    return threads_.size();
  }

  std::vector<KivBasEvent> events;

 private:
  DWORD WaitForMultiple(std::span<const HANDLE> handles, uint32_t timeout_ms) override {
    {
      std::lock_guard guard(lock_);
      threads_.insert(GetCurrentThreadId());
    }
    return KivBasWaitSet::WaitForMultiple(handles, timeout_ms);
  }

  std::mutex lock_;
  std::set<DWORD> threads_;
};

using Indexes = std::vector<size_t>;

TEST(WaitSet, HandsOutTheFirstSignalledMember) {
  EXPECT_EQ(KivBasWaitSet().WaitAny(0), BAS_W_WAIT_SET_EMPTY);
  EXPECT_EQ(KivBasWaitSet().WaitAnyLarge(0), BAS_W_WAIT_SET_EMPTY);

  EventSet set(65);
  EXPECT_EQ(set.Add(set.events[3]), BAS_S_ALREADY_IN_SET);
  EXPECT_EQ(set.WaitAny(0), BAS_E_TOO_MANY_WAIT_OBJECTS);
  EXPECT_OK(set.Remove(set.events[3]));
  EXPECT_EQ(set.Remove(set.events[3]), BAS_S_NOT_IN_SET);

  set.Set({64, 3, 7});
  for (size_t index : {7, 64}) {
    KivBasWaitHandle* signalled = nullptr;
    EXPECT_OK(set.WaitAny(0, &signalled));
    EXPECT_EQ(signalled, &set.events[index]);
  }
  EXPECT_EQ(set.WaitAny(1), BAS_W_TIMEOUT);
}

TEST(WaitSet, CollectsFromEveryLevelOfALargeSet) {
  EventSet set(200);
  for (const Indexes& indexes : {Indexes{5, 150}, {0}, {199}, {62, 63, 124, 125, 186, 187}}) {
    set.Set(indexes);
    EXPECT_EQ(set.Collect(kInfinite, 10), indexes);
  }
  set.Set({70, 80, 190});
  EXPECT_EQ(set.Collect(0, 2), (Indexes{70, 80}));
  set.Set({130});
  EXPECT_OK(set.WaitAnyLarge(kInfinite));
}

TEST(WaitSet, WakesForAMemberOfTheDeepestLevel) {
  EventSet set(200);
  std::jthread setter([&] {
    while (set.WaitingThreads() < 4) BasSleep(1);
    set.Set({195});
  });
  EXPECT_EQ(set.Collect(kInfinite, 10), Indexes{195});
}

TEST(WaitSet, TimesOutAndUsesOnlyTheThreadsThatItNeeds) {
  for (auto [members, threads] : {std::pair{64, 1u}, {65, 2u}, {126, 2u}, {127, 3u}, {200, 4u}}) {
    EventSet set(members);
    EXPECT_EQ(set.Collect(20, 10, BAS_W_TIMEOUT), Indexes{});
    EXPECT_EQ(set.WaitingThreads(), threads) << members;
    EXPECT_EQ(set.WaitAnyLarge(0), BAS_W_TIMEOUT);
  }
}

TEST(WaitSet, ReturnsTheFailureOfAnyLevel) {
  const auto bad_handle = reinterpret_cast<HANDLE>(0xFFFFF0);
  for (size_t broken : {0, 150}) {
    EventSet set(200);
    set.events[broken].Attach(KivBasHandle(bad_handle));
    EXPECT_EQ(set.Collect(kInfinite, 10, BAS_E_INVALID_HANDLE), Indexes{});
  }
}

TEST(WaitSet, AFailedWaitWithNoErrorStillFails) {
  class SilentlyFailingSet : public KivBasWaitSet {
    DWORD WaitForMultiple(std::span<const HANDLE>, uint32_t) override {
      SetLastError(0);
      return WAIT_FAILED;
    }
  } set;
  KivBasEvent event;
  ASSERT_OK(set.Add(event));
  EXPECT_EQ(set.WaitAny(0), BAS_E_FAIL);
  EXPECT_EQ(set.WaitAnyLarge(0), BAS_E_FAIL);
}

}  // namespace
