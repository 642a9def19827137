#include "system/process/process.h"

#include "base/native/ntdll_process.h"

namespace {

KivBasResult QueryBasics(HANDLE process, PROCESS_BASIC_INFORMATION& basics) {
  return NtResult(ZwQueryInformationProcess(process, ProcessBasicInformation, &basics, sizeof(basics), nullptr));
}

}  // namespace

KivBasResult KivBasProcess::Open(uint32_t process_id) {
  KivBasHandle process;
  KIV_TRY(NtResult(BasOpenProcess(process_id, MAXIMUM_ALLOWED, process.Receive())));
  Hold(std::move(process), process_id, thread_id_);
  return BAS_OK;
}

void KivBasProcess::Hold(KivBasHandle process, uint32_t process_id, uint32_t thread_id) {
  Attach(std::move(process));
  process_id_ = process_id;
  thread_id_ = thread_id;
}

KivBasResult KivBasProcess::GetExitCode(uint32_t& exit_code) const {
  PROCESS_BASIC_INFORMATION basics{};
  KIV_TRY(QueryBasics(GetOrInvalid(), basics));
  exit_code = basics.ExitStatus == STATUS_PENDING ? ToUnsigned(BAS_W_STILL_ACTIVE) : basics.ExitStatus;
  return BAS_OK;
}

KivBasResult KivBasProcess::IsRunning(bool& running) const {
  const LARGE_INTEGER at_once{};
  const NTSTATUS status = ZwWaitForSingleObject(GetOrInvalid(), /*alertable=*/FALSE, &at_once);
  if (status != STATUS_TIMEOUT && status != STATUS_WAIT_0) return KivBasResultFromNtStatus(status);
  running = status == STATUS_TIMEOUT;
  return BAS_OK;
}

KivBasResult KivBasQueryProcessId(HANDLE process, uint32_t& process_id) {
  PROCESS_BASIC_INFORMATION basics{};
  KIV_TRY(QueryBasics(process, basics));
  process_id = basics.UniqueProcessId;
  return BAS_OK;
}

KivBasResult KivBasGetParentProcessId(uint32_t& process_id) {
  PROCESS_BASIC_INFORMATION basics{};
  KIV_TRY(QueryBasics(GetCurrentProcess(), basics));
  process_id = basics.InheritedFromUniqueProcessId;
  return BAS_OK;
}
