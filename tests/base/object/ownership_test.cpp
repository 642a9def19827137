#include <memory>
#include <thread>

#include "base/object/callable.h"
#include "base/object/enumerator.h"
#include "base/object/exception.h"
#include "base/object/module_lock.h"
#include "base/object/owner_ptr.h"
#include "base/object/shared_ptr.h"
#include "tests/support/failing_allocations.h"
#include "tests/support/printers.h"
#include "tests/support/results.h"

namespace {

class Counted : public KivBasRefObject {
 public:
  explicit Counted(KivBasModuleLock& live) : live_(live) { live_.Lock(); }
  ~Counted() override { live_.Unlock(); }

 private:
  KivBasModuleLock& live_;
};

template <typename Holder, typename Create>
void HoldsUntilReplaced(Create create) {
  KivBasModuleLock live;
  Holder holder;
  ASSERT_OK(create(holder, live));
  const void* const old = holder.Get();
  FailEachAllocation([&] { return create(holder, live); }, [&] { EXPECT_EQ(holder.Get(), old); });
  EXPECT_EQ(live.Count(), 1);

  Holder moved = std::move(holder);
  EXPECT_FALSE(holder);
  EXPECT_EQ(live.Count(), 1);
  moved.Reset();
  EXPECT_EQ(live.Count(), 0);
}

TEST(Ownership, EveryHolderKeepsItsObjectUntilANewOneExists) {
  const auto create = [](auto& holder, KivBasModuleLock& live) { return holder.template Create<Counted>(live); };
  HoldsUntilReplaced<KivBasRefPtr<KivBasRefObject>>(create);
  HoldsUntilReplaced<KivBasOwnerPtr<Counted>>(create);
  HoldsUntilReplaced<KivBasInterfacePtr<Counted>>(create);
  HoldsUntilReplaced<KivBasSharedPtr<Counted>>([](auto& holder, auto& live) { return holder.MakeShared(live); });
}

TEST(Ownership, CopiesComeAndGoOnAnyThread) {
  KivBasModuleLock live;
  KivBasRefPtr<Counted> counted = KivBasMakeRef<Counted>(live);
  KivBasSharedPtr<Counted> shared;
  ASSERT_OK(shared.MakeShared(live));
  {
    std::jthread threads[4];
    for (std::jthread& thread : threads) {
      thread = std::jthread([&] {
        for (int i = 0; i < 20000; ++i) {
          const KivBasRefPtr<KivBasRefObject> first = counted;
          const KivBasSharedPtr<KivBasRefObject> second = shared;
        }
      });
    }
  }
  EXPECT_EQ(live.Count(), 2);
  counted = nullptr;
  shared = nullptr;
  EXPECT_EQ(live.Count(), 0);
}

TEST(Ownership, TheFinishingStepRunsOnceAndMayTakeReferences) {
  struct Finishing : Counted {
    Finishing(KivBasModuleLock& live, int& count) : Counted(live), finishes(count) {}
    int32_t Release() override {
      return ReleaseWithFinish([this] {
        ++finishes;
        KivBasShare(this).Reset();
      });
    }
    int& finishes;
  };
  KivBasModuleLock live;
  int finishes = 0;
  KivBasRefPtr<Finishing> object = KivBasMakeRef<Finishing>(live, finishes);
  KivBasShare(object.Get()).Reset();
  EXPECT_EQ(finishes, 0);
  object.Reset();
  EXPECT_EQ(finishes, 1);
  EXPECT_EQ(live.Count(), 0);
}

TEST(Callable, OwnsItsTarget) {
  const auto bound = std::make_shared<int>(40);
  KivBasCallable<int(int)> first = [bound](int added) { return *bound + added; };
  KivBasCallable<int(int)> second = first;
  EXPECT_EQ(bound.use_count(), 3);

  const KivBasCallable<int(int)> third = std::move(first);
  second = [](int number) { return -number; };
  EXPECT_FALSE(first);
  EXPECT_EQ(bound.use_count(), 2);
  EXPECT_EQ(third(2), 42);
  EXPECT_EQ(second(2), -2);
}

TEST(Enumerator, WalksItsVectorAndStopsAtTheEnd) {
  KivBasString name;
  KivBasEnumeratorVector<KivBasString> none;
  EXPECT_EQ(none.Reset(), BAS_S_NO_MORE_ITEMS);
  EXPECT_EQ(none.Next(name), BAS_E_NO_MORE_ITEMS);

  KivBasStringVector names;
  ASSERT_OK(KivBasSplitText(L"a b", L" ", KivBasSplit::kKeepAll, names));
  KivBasEnumeratorVector<KivBasString> items(std::move(names));
  std::wstring seen;
  for (int pass = 0; pass < 2; ++pass) {
    for (KivBasResult more = items.Reset(); more == BAS_OK; more = items.MoveNext()) {
      ASSERT_OK(items.Next(name));
      seen += name.CStr();
    }
  }
  EXPECT_EQ(seen, L"abab");
  EXPECT_EQ(items.MoveNext(), BAS_S_NO_MORE_ITEMS);
  EXPECT_EQ(items.Next(name), BAS_E_NO_MORE_ITEMS);
}

TEST(Exception, IsThrownOnlyForAFailure) {
  EXPECT_NO_THROW(KivBasThrowIfFailed(BAS_S_NOT_FOUND));
  try {
    KivBasThrowIfFailed(BAS_W_TIMEOUT);
    ADD_FAILURE();
  } catch (const KivException& exception) {
    EXPECT_EQ(exception.code, BAS_W_TIMEOUT);
  }
}

TEST(Exception, ACopyIsDeepAndLeavesOutWhatDoesNotFit) {
  KivException original(BAS_E_FAIL);
  ASSERT_OK(original.inner.Create(BAS_E_CRC));
  ASSERT_OK(KivBasAppendPair(original.details, L"name", L"value"));
  ASSERT_OK(original.notes.PushBack({{}, 1, 2}));

  const KivException copy = original;
  ASSERT_TRUE(copy.inner && copy.details.Size() == 1 && copy.notes.Size() == 1);
  EXPECT_NE(copy.inner.Get(), original.inner.Get());
  EXPECT_EQ(copy.inner->code, BAS_E_CRC);
  EXPECT_EQ(copy.details[0].second, L"value");
  EXPECT_EQ(copy.notes[0].second, 2u);

  const FailingAllocations failing;
  const KivException poor = original;
  EXPECT_EQ(poor.code, BAS_E_FAIL);
  EXPECT_TRUE(!poor.inner && poor.details.IsEmpty());
}

}  // namespace
