#include "base/native/nt_api.h"

namespace {

constinit KivBasNtApi nt_api{};

KivBasNtApi FindEntryPoints(HMODULE ntdll) {
  KivBasNtApi api{};
  api.module = ntdll;
  BasFindExport(ntdll, "RtlGetVersion", api.RtlGetVersion);
  BasFindExport(ntdll, "RtlGetProductInfo", api.RtlGetProductInfo);
  BasFindExport(ntdll, "ZwCreateMutant", api.ZwCreateMutant);
  BasFindExport(ntdll, "RtlAddMandatoryAce", api.RtlAddMandatoryAce);
  BasFindExport(ntdll, "ZwQueryDirectoryObject", api.ZwQueryDirectoryObject);
  BasFindExport(ntdll, "ZwOpenProcessToken", api.ZwOpenProcessToken);
  BasFindExport(ntdll, "RtlExitUserThread", api.RtlExitUserThread);
  BasFindExport(ntdll, "CsrGetProcessId", api.CsrGetProcessId);
  BasFindExport(ntdll, "RtlGetNativeSystemInformation", api.RtlGetNativeSystemInformation);
  BasFindExport(ntdll, "RtlGetUnloadEventTrace", api.RtlGetUnloadEventTrace);
  BasFindExport(ntdll, "NtGetTickCount", api.NtGetTickCount);
  BasFindExport(ntdll, "RtlDowncaseUnicodeChar", api.RtlDowncaseUnicodeChar);
  BasFindExport(ntdll, "RtlGetUnloadEventTraceEx", api.RtlGetUnloadEventTraceEx);
  BasFindExport(ntdll, "ZwCreateTransaction", api.ZwCreateTransaction);
  BasFindExport(ntdll, "RtlGetCurrentTransaction", api.RtlGetCurrentTransaction);
  BasFindExport(ntdll, "RtlSetCurrentTransaction", api.RtlSetCurrentTransaction);
  BasFindExport(ntdll, "ZwCommitTransaction", api.ZwCommitTransaction);
  BasFindExport(ntdll, "ZwRollbackTransaction", api.ZwRollbackTransaction);
  BasFindExport(ntdll, "RtlWow64EnableFsRedirectionEx", api.RtlWow64EnableFsRedirectionEx);
  BasFindExport(ntdll, "ZwOpenKeyTransacted", api.ZwOpenKeyTransacted);
  BasFindExport(ntdll, "ZwCreateKeyTransacted", api.ZwCreateKeyTransacted);
  BasFindExport(ntdll, "EtwEventRegister", api.EtwEventRegister);
  BasFindExport(ntdll, "EtwEventUnregister", api.EtwEventUnregister);
  BasFindExport(ntdll, "EtwEventWrite", api.EtwEventWrite);
  BasFindExport(ntdll, "EtwEventWriteEx", api.EtwEventWriteEx);
  BasFindExport(ntdll, "ZwCancelIoFileEx", api.ZwCancelIoFileEx);
  BasFindExport(ntdll, "RtlEncodePointer", api.RtlEncodePointer);
  BasFindExport(ntdll, "RtlDecodePointer", api.RtlDecodePointer);
  return api;
}

}  // namespace

const KivBasNtApi& BasNtApi() { return nt_api; }

KivBasResult BasLoadNtApi() {
  UNICODE_STRING name;
  RtlInitUnicodeString(&name, L"ntdll.dll");
  HMODULE ntdll = nullptr;
  KIV_TRY(NtResult(LdrLoadDll(nullptr, nullptr, &name, &ntdll)));
  if (nt_api.module) LdrUnloadDll(nt_api.module);
  nt_api = FindEntryPoints(ntdll);
  return BAS_OK;
}

void* BasFindExport(HMODULE module, const char* name) {
  ANSI_STRING counted_name;
  RtlInitAnsiString(&counted_name, name);
  void* address = nullptr;
  return NtSuccess(LdrGetProcedureAddress(module, &counted_name, 0, &address)) ? address : nullptr;
}

uint32_t BasTickCount() {
  if (nt_api.NtGetTickCount) return nt_api.NtGetTickCount();

  // The multiplier is milliseconds per tick in fixed point. Windows XP keeps its count in the older field only.
  constexpr int kFractionBits = 24;
  const KUSER_SHARED_DATA& shared = BasSharedUserData();
  uint64_t ticks = shared.TickCountQuad;
  if (ticks == 0) ticks = shared.TickCountLowDeprecated;
  return static_cast<uint32_t>(ticks * shared.TickCountMultiplier >> kFractionBits);
}
