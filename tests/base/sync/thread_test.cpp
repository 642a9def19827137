#include "base/sync/thread.h"

#include <atomic>
#include <typeinfo>

#include "base/native/nt_api.h"
#include "base/sync/hw_exception.h"
#include "tests/support/results.h"

namespace {

class StoppableThread : public KivBasSyncThread {
 public:
  std::atomic<int> exits = 0;
  uint32_t own_id = 0;
  size_t stack_reserve = 0;

 private:
  uint32_t Run() override {
    own_id = GetCurrentThreadId();
    MEMORY_BASIC_INFORMATION stack;
    VirtualQuery(&stack, &stack, sizeof stack);
    stack_reserve = static_cast<char*>(BasCurrentTeb()->NtTib.StackBase) - static_cast<char*>(stack.AllocationBase);
    return stop_event().Wait() == BAS_OK ? 7 : 1;
  }
  void OnExit() override { ++exits; }
};

TEST(SyncThread, RunsUntilStoppedAndCanStartAgain) {
  ASSERT_OK(BasLoadNtApi());
  StoppableThread thread;
  EXPECT_OK(thread.Stop());
  EXPECT_EQ(thread.thread_id(), KivBasSyncThread::kNoThreadId);

  for (uint32_t options : {0u, +KivBasSyncThread::kSkipLoaderShutdown, 0u}) {
    uint32_t exit_code = 0;
    ASSERT_OK(thread.Start(options));
    EXPECT_EQ(thread.Wait(20), BAS_W_TIMEOUT);
    EXPECT_EQ(thread.Start(), BAS_E_THREAD_RUNNING);
    EXPECT_EQ(thread.GetExitCode(exit_code), BAS_W_STILL_ACTIVE);
    ASSERT_OK(thread.Stop());
    EXPECT_OK(thread.GetExitCode(exit_code));
    EXPECT_EQ(exit_code, 7u);
    EXPECT_EQ(thread.own_id, thread.thread_id());
  }
  EXPECT_EQ(thread.exits, 3);
  EXPECT_EQ(thread.stack_reserve, 0x100000u);
}

TEST(SyncThread, CanStartSuspended) {
  StoppableThread thread;
  ASSERT_OK(thread.Start(KivBasSyncThread::kStartSuspended));
  EXPECT_EQ(SuspendThread(thread.GetOrInvalid()), 1u);
  EXPECT_OK(thread.Resume());
  EXPECT_EQ(thread.own_id, 0u);
  EXPECT_OK(thread.Resume());
  EXPECT_OK(thread.Stop());
  EXPECT_EQ(thread.exits, 1);
}

TEST(HwException, EachCodeThrowsItsClassWithItsKind) {
  const auto& plain = typeid(KivBasSyncThreadHwException);
  const auto& overflow = typeid(KivBasSyncThreadStackOverflowHwException);
  const struct {
    uint32_t code;
    const std::type_info& type;
  } by_kind[] = {{0xC0000005, typeid(KivBasSyncThreadAccessViolationHwException)},
                 {0xC0000006, typeid(KivBasSyncThreadInPageErrorHwException)},
                 {0x80000003, plain},
                 {0x80000002, plain},
                 {0xC000008E, plain},
                 {0xC0000091, plain},
                 {0xC0000093, plain},
                 {0xC000008D, plain},
                 {0xC000001D, plain},
                 {0xC0000096, plain},
                 {0xC0000094, plain},
                 {0xC0000095, plain},
                 {0x80000004, plain},
                 {0xC00000FD, overflow},
                 {0x12345678, overflow}};
  uint32_t kind = 0;
  for (const auto& [code, type] : by_kind) {
    EXCEPTION_RECORD record{.ExceptionCode = code};
    CONTEXT context{};
    try {
      BasTranslateHwException(code, {&record, &context});
    } catch (const KivBasSyncThreadHwException& exception) {
      EXPECT_TRUE(typeid(exception) == type) << code;
      EXPECT_EQ(exception.GetKind(), KivBasHwExceptionKind{++kind});
      EXPECT_EQ(exception.GetCode(), code);
    }
  }
}

TEST(HwException, AnInPageErrorKeepsItsAddressesAfterTheRecordIsGone) {
  const char data = 0;
  char instruction = 0;
  EXCEPTION_RECORD record{.ExceptionAddress = &instruction,
                          .ExceptionInformation = {0, reinterpret_cast<ULONG_PTR>(&data)}};
  CONTEXT context{.Eip = 42};
  EXPECT_NO_THROW(BasTranslateInPageError(STATUS_ACCESS_VIOLATION, {&record, &context}));
  try {
    BasTranslateInPageError(STATUS_IN_PAGE_ERROR, {&record, &context});
    ADD_FAILURE() << "nothing was thrown";
  } catch (KivBasSyncThreadInPageErrorHwException& exception) {
    record = {};
    context = {};
    EXPECT_EQ(exception.GetDataAddress(), &data);
    EXPECT_EQ(exception.GetInstructionAddress(), &instruction);
    EXPECT_EQ(exception.GetExceptionPointers().ContextRecord->Eip, 42u);
  }
}

}  // namespace
