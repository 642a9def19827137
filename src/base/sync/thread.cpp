#include "base/sync/thread.h"

#include "base/native/nt_api.h"
#include "base/sync/exception_frame.h"
#include "base/sync/hw_exception.h"

namespace {

constexpr SIZE_T kStackReserve = 0x100000;

KivBasTranslation TranslationFor(uint32_t options) {
  if (options & KivBasSyncThread::kTranslateHwExceptions) return KivBasTranslation::kAll;
  if (options & KivBasSyncThread::kTranslateInPageErrors) return KivBasTranslation::kInPageErrors;
  return KivBasTranslation::kNone;
}

void EndCurrentThread(uint32_t exit_code, uint32_t options) {
  if (!(options & KivBasSyncThread::kSkipLoaderShutdown)) {
    if (const auto exit_thread = BasNtApi().RtlExitUserThread) exit_thread(exit_code);
    LdrShutdownThread();
  }
  ZwTerminateThread(NtCurrentThread(), static_cast<NTSTATUS>(exit_code));
}

}  // namespace

KivBasResult KivBasSyncThread::Start(uint32_t options) {
  if (Wait(0) == BAS_W_TIMEOUT) return BAS_E_THREAD_RUNNING;
  options_ = options;
  KIV_TRY(stop_event_.IsEmpty() ? stop_event_.Create(KivBasEventReset::kManual) : stop_event_.Reset());

  // CreateThread also registers the thread with the Windows subsystem on the systems that need it. The thread starts
  // suspended so that it finds its own handle and id in place.
  DWORD id = 0;
  KivBasHandle thread(CreateThread(nullptr, kStackReserve, BasSyncThreadEntry, this,
                                   CREATE_SUSPENDED | STACK_SIZE_PARAM_IS_A_RESERVATION, &id));
  if (!thread) return KivBasLastError();
  Attach(std::move(thread));
  thread_id_ = id;
  if (options & kStartSuspended) return BAS_OK;

  const KivBasResult resumed = Resume();
  if (Failed(resumed)) {
    ZwTerminateThread(GetOrInvalid(), 0);
    (void)Close();
  }
  return resumed;
}

KivBasResult KivBasSyncThread::Resume() { return NtResult(ZwResumeThread(GetOrInvalid(), nullptr)); }

KivBasResult KivBasSyncThread::Stop() {
  if (IsEmpty()) return BAS_OK;
  KIV_TRY(stop_event_.Set());
  if (options_ & kStartSuspended) (void)Resume();
  return Wait();
}

KivBasResult KivBasSyncThread::GetExitCode(uint32_t& exit_code) const {
  THREAD_BASIC_INFORMATION info;
  KIV_TRY(NtResult(ZwQueryInformationThread(GetOrInvalid(), ThreadBasicInformation, &info, sizeof info, nullptr)));
  if (info.ExitStatus == STATUS_PENDING) return BAS_W_STILL_ACTIVE;
  exit_code = static_cast<uint32_t>(info.ExitStatus);
  return BAS_OK;
}

DWORD WINAPI KivBasSyncThread::BasSyncThreadEntry(void* object) {
  auto& thread = *static_cast<KivBasSyncThread*>(object);
  const uint32_t options = thread.options_;
  const uint32_t exit_code = thread.RunGuarded(options);
  thread.OnExit();
  EndCurrentThread(exit_code, options);
  return exit_code;
}

// The compiler's exceptions do not travel through the system's frames, so each kind needs a net of its own.
uint32_t KivBasSyncThread::RunGuarded(uint32_t options) {
  KivBasExceptionFrame frame(TranslationFor(options));
  try {
    return Run();
  } catch (...) {
    BasEndProcessForUncaughtException();
  }
}
