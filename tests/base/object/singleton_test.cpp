/*
 * Checks how a KivBasSingleton makes, shares and drops its instance. Get fills a holder, with or
 * without a creator, and comparing holders shows whether two calls met the same object. The on_end
 * callback lets a test run code inside the destructor while Shutdown is under way.
 */
#include "base/object/singleton.h"

#include <atomic>
#include <functional>
#include <thread>

#include "base/object/exception.h"
#include "tests/support/failing_allocations.h"
#include "tests/support/results.h"

namespace {

struct Service : KivBasRefObject {
  ~Service() override {
    if (on_end) on_end();
  }

  std::function<void()> on_end;
};

using Holder = KivBasRefPtr<Service>;

Holder Get(KivBasSingleton<Service>& singleton) {
  Holder instance;
  EXPECT_OK(singleton.Get(instance));
  return instance;
}

TEST(Singleton, ThreadsThatRaceGetOneInstance) {
  constexpr int kThreads = 4;
  KivBasSingleton<Service> singleton;
  std::atomic<int> creations = 0;
  // Not std::latch: this standard library's wait can miss its wake-up while the other threads spin.
  std::atomic<int> asking = 0;
  // The creation stays open until all four threads have raised asking, so no thread can finish its
  // calls before the others have begun.
  const auto create = [&](Holder& created) {
    ++creations;
    while (asking < kThreads) std::this_thread::yield();
    return created.Create();
  };
  Holder instances[kThreads];
  {
    // The jthreads join at the end of this block, so the checks below read settled values.
    std::vector<std::jthread> threads;
    for (Holder& instance : instances) {
      threads.emplace_back([&] {
        ++asking;
        for (int i = 0; i < 1000; ++i) EXPECT_OK(singleton.Get(create, instance));
      });
    }
  }
  EXPECT_EQ(creations, 1);
  for (const Holder& instance : instances) EXPECT_TRUE(instance == Get(singleton));
  singleton.Shutdown();
}

TEST(Singleton, LateUsersGetTheirOwn) {
  KivBasSingleton<Service> singleton;
  Holder late;
  // The callback sits on the shared object alone. The Service that late receives has none, so its
  // own end calls nothing.
  Get(singleton)->on_end = [&] { late = Get(singleton); };
  EXPECT_FALSE(late);
  singleton.Shutdown();
  singleton.Shutdown();
  EXPECT_TRUE(late);
  EXPECT_FALSE(Get(singleton) == late);
}

TEST(Singleton, AFailedCreationIsReportedAndNothingIsShared) {
  KivBasSingleton<Service> singleton;
  Holder instance;
  FailEachAllocation([&] { return singleton.Get(instance); }, [&] { EXPECT_FALSE(instance); });
  EXPECT_TRUE(instance);
  // Unlike after a throw, the shared place is not filled later: the next Get returns a different
  // object.
  EXPECT_FALSE(Get(singleton) == instance);
}

TEST(Singleton, ACreationThatThrowsIsTriedAgain) {
  KivBasSingleton<Service> singleton;
  Holder instance;
  const auto create = [](Holder&) -> KivBasResult { throw KivException(BAS_E_FAIL); };
  EXPECT_THROW((void)singleton.Get(create, instance), KivException);
  instance = Get(singleton);
  EXPECT_TRUE(Get(singleton) == instance);
  singleton.Shutdown();
}

}  // namespace
