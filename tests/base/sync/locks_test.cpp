#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/sync/critical_section.h"
#include "base/sync/lock_guard.h"
#include "base/sync/read_write_lock.h"
#include "base/sync/spin_lock.h"
#include "tests/support/results.h"

namespace {

using enum KivBasLockMode;

void OnThreads(int count, const std::function<void(int)>& work) {
  std::vector<std::jthread> threads;
  for (int i = 0; i < count; ++i) threads.emplace_back(work, i);
}

// Loses counts unless the caller keeps other threads out.
void CountSlowly(volatile int& counter) {
  const int seen = counter;
  BasSleep(0);
  counter = seen + 1;
}

void AwaitWaiters(const KivBasReadWriteLock& lock, uint32_t count) {
  while (lock.WaiterCount() != count) BasSleep(1);
}

TEST(Timeout, BecomesARelativeInterval) {
  LARGE_INTEGER storage;
  EXPECT_EQ(BasMsToNtInterval(kInfinite, storage), nullptr);
  EXPECT_EQ(BasMsToNtInterval(0, storage)->QuadPart, 0);
  EXPECT_EQ(BasMsToNtInterval(1500, storage)->QuadPart, -15'000'000);
  EXPECT_EQ(BasMsToNtInterval(kInfinite - 1, storage)->QuadPart, -42'949'672'940'000);
}

TEST(SpinLock, ExcludesOtherThreadsWithEveryDelay) {
  for (uint32_t delay : {0u, 1u, KivBasSpinLock::kNeverSleep}) {
    KivBasSpinLock lock(delay);
    int counter = 0;
    OnThreads(3, [&](int) {
      for (int i = 0; i < 100; ++i) {
        KivBasSpinLockGuard guard(lock);
        CountSlowly(counter);
      }
    });
    EXPECT_EQ(counter, 300) << delay;
  }
}

// A lock that stayed held would make the other thread, and so the test, hang.
TEST(Guards, LetGoOfTheFirstLockWhenTheyTakeASecond) {
  KivBasSpinLock first_lock, second_lock;
  KivBasSpinLockGuard spin_guard(first_lock);
  spin_guard.Lock(second_lock);

  KivBasCriticalSection first_section, second_section;
  KivBasCsGuard section_guard(first_section);
  EXPECT_OK(section_guard.Enter(second_section));

  OnThreads(1, [&](int) {
    KivBasSpinLockGuard other_spin_guard(first_lock);
    KivBasCsGuard other_section_guard(first_section);
  });
}

TEST(LockGuard, UnlocksAtTheEndOfItsScope) {
  struct Lockable {
    void Lock() { ++depth; }
    void Unlock() { --depth; }
    int depth = 0;
  } object;
  {
    KivBasLockGuard guard(&object);
    KivBasLockGuard<Lockable> nothing(nullptr);
    EXPECT_EQ(object.depth, 1);
  }
  EXPECT_EQ(object.depth, 0);
}

TEST(CriticalSection, IsReentrantAndExcludesOtherThreadsUntilDeleted) {
  KivBasCriticalSection section;
  int counter = 0;
  OnThreads(4, [&](int) {
    for (int i = 0; i < 100; ++i) {
      KivBasCsGuard outer(section);
      { KivBasCsGuard inner(section); }
      CountSlowly(counter);
    }
  });
  EXPECT_EQ(counter, 400);

  EXPECT_OK(section.Delete());
  EXPECT_EQ(KivBasCsGuard().Enter(section), BAS_E_NOT_INITIALIZED);
  EXPECT_OK(section.Initialize());
  EXPECT_OK(KivBasCsGuard().Enter(section));
}

class ReadWriteLock : public testing::Test {
 protected:
  void SetUp() override { ASSERT_OK(lock_.Initialize()); }

  KivBasReadWriteLock lock_;
};

TEST_F(ReadWriteLock, CountsHoldsAndNeverUpgrades) {
  EXPECT_EQ(lock_.Release(), BAS_E_NOT_OWNER);
  EXPECT_OK(lock_.AcquireExclusive());
  EXPECT_OK(lock_.AcquireShared());
  EXPECT_OK(lock_.AcquireExclusive());
  for (int i = 0; i < 3; ++i) EXPECT_OK(lock_.Release());
  EXPECT_EQ(lock_.Release(), BAS_E_NOT_OWNER);

  EXPECT_OK(lock_.AcquireShared());
  EXPECT_EQ(KivBasReadWriteLockGuard(lock_, kExclusive).result(), BAS_E_INVALID_OPERATION);
  EXPECT_OK(lock_.Release());
  EXPECT_EQ(lock_.Release(), BAS_E_NOT_OWNER);
}

TEST_F(ReadWriteLock, CannotBeReleasedByAnotherThread) {
  for (KivBasLockMode mode : {kExclusive, kShared}) {
    EXPECT_OK(mode == kExclusive ? lock_.AcquireExclusive() : lock_.AcquireShared());
    OnThreads(1, [&](int) { EXPECT_EQ(lock_.Release(), BAS_E_NOT_OWNER); });
    EXPECT_OK(lock_.Release());
  }
}

TEST_F(ReadWriteLock, TakesTurnsBetweenWritersAndReaders) {
  std::string order;
  std::vector<std::jthread> threads;
  ASSERT_OK(lock_.AcquireShared());
  for (KivBasLockMode mode : {kExclusive, kExclusive, kShared}) {
    threads.emplace_back([&, mode] {
      KivBasReadWriteLockGuard guard(lock_, mode);
      order += mode == kExclusive ? 'W' : 'R';
    });
    AwaitWaiters(lock_, threads.size());
  }
  EXPECT_OK(KivBasReadWriteLockGuard(lock_, kShared).result()) << "a holder does not queue";
  ASSERT_OK(lock_.Release());
  threads.clear();
  EXPECT_EQ(order, "WRW");
}

TEST_F(ReadWriteLock, AdmitsAllWaitingReadersTogether) {
  constexpr int kReaders = 40;
  std::atomic<int> inside = 0;
  ASSERT_OK(lock_.AcquireExclusive());
  std::jthread readers(OnThreads, kReaders, [&](int) {
    KivBasReadWriteLockGuard guard(lock_, kShared);
    for (++inside; inside < kReaders;) BasSleep(1);
  });
  AwaitWaiters(lock_, kReaders);
  EXPECT_EQ(inside, 0);
  EXPECT_OK(lock_.Release());
}

TEST_F(ReadWriteLock, KeepsWritersAloneUnderEightThreads) {
  std::atomic<int> writers = 0, readers = 0, clashes = 0;
  int writes = 0;
  OnThreads(8, [&](int thread) {
    for (int i = 0; i < 400; ++i) {
      const bool writing = (i + thread) % 4 == 0;
      KivBasReadWriteLockGuard guard(lock_, writing ? kExclusive : kShared);
      KivBasReadWriteLockGuard again(lock_, kShared);
      ++(writing ? writers : readers);
      writing ? CountSlowly(writes) : BasSleep(0);
      clashes += Failed(guard.result()) || Failed(again.result()) || writers != writing || (writing && readers > 0);
      --(writing ? writers : readers);
    }
  });
  EXPECT_EQ(clashes, 0);
  EXPECT_EQ(writes, 800);
}

}  // namespace
