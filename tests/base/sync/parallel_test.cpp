#include "base/sync/parallel.h"

#include <atomic>
#include <mutex>
#include <set>

#include "base/sync/event.h"
#include "tests/support/results.h"

// Each thread waits until all have started, so the run cannot end unless they run at the same time.
TEST(ParallelRun, RunsTheTaskOnThatManyThreadsAtOnceTheCallersAmongThem) {
  for (const uint32_t threads : {1U, 4U, KivBasParallelRun::kMostThreads}) {
    KivBasEvent all_started;
    ASSERT_OK(all_started.Create(KivBasEventReset::kManual));
    std::atomic<uint32_t> started = 0;
    std::mutex lock;
    std::set<DWORD> ids;
    auto task = [&] {
      {
        const std::lock_guard guard(lock);
        ids.insert(GetCurrentThreadId());
      }
      if (++started == threads) {
        EXPECT_OK(all_started.Set());
      }
      EXPECT_OK(all_started.Wait());
    };
    KivBasParallelRun::Run(threads, task);
    EXPECT_EQ(ids.size(), threads);
    EXPECT_TRUE(ids.contains(GetCurrentThreadId()));
  }
}

TEST(ParallelRun, TakesNoMoreThreadsThanItsMostAndAtLeastOne) {
  for (const uint32_t threads : {0U, KivBasParallelRun::kMostThreads + 1}) {
    std::atomic<uint32_t> runs = 0;
    auto task = [&] { ++runs; };
    KivBasParallelRun::Run(threads, task);
    EXPECT_EQ(runs, threads == 0 ? 1 : KivBasParallelRun::kMostThreads);
  }
}
