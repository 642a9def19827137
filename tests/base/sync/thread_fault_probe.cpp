// thread_fault_probe OPTIONS FAULT [catch]: runs into a fault on a thread and tells who got to see it.

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "base/native/kernel32_imports.h"
#include "base/sync/hw_exception.h"
#include "base/sync/thread.h"

namespace {

int* volatile nowhere = reinterpret_cast<int*>(sizeof(int));

[[gnu::noipa]] void IllegalInstruction() { asm volatile("ud2"); }

struct Unwound {
  ~Unwound() { puts("unwound"); }
};

class FaultingThread : public KivBasSyncThread {
 public:
  FaultingThread(std::wstring_view fault, bool catches) : fault_(fault), catches_(catches) {}

 private:
  uint32_t Run() override {
    // Twice, because the first translation must leave the thread as it found it.
    for (int i = 0; i < 2; ++i) {
      try {
        Fault();
      } catch (const KivBasSyncThreadHwException& exception) {
        if (!catches_) throw;
        printf("caught %08X kind %u\n", exception.GetCode(), static_cast<uint32_t>(exception.GetKind()));
      }
    }
    return 0;
  }
  void OnExit() override { puts("exit"); }

  [[gnu::noinline]] void Fault() const {
    const Unwound witness;
    if (fault_ == L"throw") throw 1;
    if (fault_ == L"raise") RaiseException(STATUS_INTEGER_OVERFLOW, 0, 0, nullptr);
    if (fault_ == L"illegal") IllegalInstruction();
    if (fault_ == L"write") *nowhere = 1;
  }

  std::wstring_view fault_;
  bool catches_;
};

LONG WINAPI Filter(EXCEPTION_POINTERS* pointers) {
  printf("filter %08lX\n", pointers->ExceptionRecord->ExceptionCode);
  return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

int wmain(int count, wchar_t** arguments) {
  setvbuf(stdout, nullptr, _IONBF, 0);
  SetUnhandledExceptionFilter(Filter);
  FaultingThread thread(arguments[2], count > 3);
  return Failed(KivBasKernel32Imports::Load()) || Failed(thread.Start(_wtoi(arguments[1]))) || Failed(thread.Wait());
}
