#include <atomic>
#include <future>
#include <vector>

#include "base/sync/semaphore.h"
#include "ipc/results.h"
#include "tests/support/results.h"
#include "ui/cef/page_commands.h"
#include "ui/cef/task_pool.h"
#include "ui/windows/listener_list.h"

namespace {

constexpr uint32_t kPatienceMs = 60'000;
constexpr uint32_t kGlanceMs = 200;

// Each task waits for one pass.
class GatedPool final : public KivUiTaskPool {
 public:
  GatedPool() {
    EXPECT_OK(entered.Create());
    EXPECT_OK(passes.Create());
  }
  ~GatedPool() override { Stop(); }

  void Queue(uint32_t count) {
    for (Task task; count-- != 0;) {
      ASSERT_OK(task.MakeShared());
      ASSERT_OK(QueueTask(task));
    }
  }
  void ExpectEntries(uint32_t count) {
    while (count-- != 0) EXPECT_OK(entered.Wait(kPatienceMs));
    EXPECT_EQ(entered.Wait(kGlanceMs), BAS_W_TIMEOUT);
  }

  KivBasSemaphore entered, passes;
  std::atomic<uint32_t> finished = 0, dropped = 0, threads = 0;

 private:
  KivBasResult RunTask(KivUiCefHandlerTask&, uint32_t) override {
    EXPECT_OK(entered.Release(1));
    EXPECT_OK(passes.Wait(kPatienceMs));
    ++finished;
    return BAS_E_FAIL;
  }
  void OnTaskDropped(KivUiCefHandlerTask&) override { ++dropped; }
  void OnThreadStarted(uint32_t) override { ++threads; }
};

TEST(TaskPool, RunsSixteenAtOnceAndFinishesThoseWhenItStops) {
  GatedPool pool;
  pool.Queue(3);
  pool.ExpectEntries(0);
  ASSERT_OK(pool.Start());
  pool.Queue(17);
  pool.ExpectEntries(16);
  ASSERT_OK(pool.passes.Release(1));
  pool.ExpectEntries(1);
  EXPECT_EQ(pool.threads, 16u);

  auto stopping = std::async(std::launch::async, [&] { pool.Stop(); });
  EXPECT_EQ(stopping.wait_for(std::chrono::milliseconds(kGlanceMs)), std::future_status::timeout);
  ASSERT_OK(pool.passes.Release(19));
  stopping.get();
  EXPECT_GE(pool.finished, 17u);
  EXPECT_EQ(pool.finished + pool.dropped, 20u);

  ASSERT_OK(pool.Start());
  pool.Queue(1);
  ASSERT_OK(pool.passes.Release(1));
  pool.Stop();
  EXPECT_EQ(pool.finished + pool.dropped, 21u);
}

// A page that has queued a hundred thousand calls closes at once.
TEST(TaskPool, ClosingDropsTheWaitingTasksAndRefusesNewOnesUntilItStartsAgain) {
  GatedPool pool;
  ASSERT_OK(pool.Start());
  pool.Queue(16 + 100'000);
  pool.ExpectEntries(16);
  pool.Close();
  EXPECT_EQ(pool.dropped, 100'000u);
  GatedPool::Task late;
  ASSERT_OK(late.MakeShared());
  EXPECT_EQ(pool.QueueTask(late), BAS_E_ABORTED);
  EXPECT_EQ(pool.dropped, 100'001u);

  ASSERT_OK(pool.passes.Release(16));
  pool.ExpectEntries(0);
  ASSERT_OK(pool.Start());
  pool.Queue(1);
  pool.ExpectEntries(1);
  ASSERT_OK(pool.passes.Release(1));
  pool.Stop();
  EXPECT_EQ(pool.finished, 17u);
}

TEST(ListenerList, AWalkSkipsNobodyWhenTheListChangesUnderIt) {
  int listeners[] = {0, 1, 2, 3, 4};
  KivUiListenerList<int> list;
  for (int i = 0; i < 4; ++i) ASSERT_OK(list.Add(listeners[i]));
  EXPECT_EQ(list.Add(listeners[0]), FMW_E_ALREADY_REGISTERED);
  EXPECT_EQ(list.Remove(listeners[4]), BAS_E_NOT_FOUND);

  std::vector<int> called;
  list.ForEach([&](int listener) {
    called.push_back(listener);
    if (listener != 1) return;
    EXPECT_OK(list.Remove(listeners[0]));
    EXPECT_OK(list.Remove(listeners[3]));
    EXPECT_OK(list.Add(listeners[4]));
  });
  EXPECT_EQ(called, (std::vector{0, 1, 2, 4}));
}

TEST(ListenerList, RemovingWaitsForTheCallThatRuns) {
  int listener = 0;
  KivUiListenerList<int> list;
  ASSERT_OK(list.Add(listener));
  std::future<KivBasResult> removal;
  list.ForEach([&](int&) {
    removal = std::async(std::launch::async, [&] { return list.Remove(listener); });
    EXPECT_EQ(removal.wait_for(std::chrono::milliseconds(kGlanceMs)), std::future_status::timeout);
  });
  EXPECT_OK(removal.get());
  EXPECT_FALSE(list.AnyAccepts([](int) { return BAS_OK; }));
}

}  // namespace
