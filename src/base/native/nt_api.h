#pragma once

#include "base/native/ntdll.h"

// The entry points of ntdll that are found by name because some systems lack them; a missing one is null. Base
// initialisation fills the table, and from then on any thread reads it without a lock.
struct KivBasNtApi {
  HMODULE module;
  NTSTATUS(NTAPI* RtlGetVersion)(OSVERSIONINFOEXW* version);
  NTSTATUS(NTAPI* ZwCreateMutant)
  (HANDLE* mutant, ACCESS_MASK access, const OBJECT_ATTRIBUTES* attributes, BOOLEAN owned);
  NTSTATUS(NTAPI* ZwOpenProcessToken)(HANDLE process, ACCESS_MASK access, HANDLE* token);
  void(NTAPI* RtlExitUserThread)(ULONG exit_code);
  wchar_t(NTAPI* RtlDowncaseUnicodeChar)(wchar_t character);
  HANDLE(NTAPI* CsrGetProcessId)();
  NTSTATUS(NTAPI* RtlGetNativeSystemInformation)
  (SYSTEM_INFORMATION_CLASS kind, void* buffer, ULONG size, ULONG* needed);
  void*(NTAPI* RtlGetUnloadEventTrace)();
  ULONG(NTAPI* NtGetTickCount)();
  void(NTAPI* RtlGetUnloadEventTraceEx)(ULONG** element_size, ULONG** element_count, void** trace);
  NTSTATUS(NTAPI* ZwCreateTransaction)
  (HANDLE* transaction, ACCESS_MASK access, const OBJECT_ATTRIBUTES* attributes, GUID* unit_of_work, HANDLE manager,
   ULONG options, ULONG isolation_level, ULONG isolation_flags, LARGE_INTEGER* timeout, UNICODE_STRING* description);
  HANDLE(NTAPI* RtlGetCurrentTransaction)();
  BOOLEAN(NTAPI* RtlSetCurrentTransaction)(HANDLE transaction);
  NTSTATUS(NTAPI* ZwCommitTransaction)(HANDLE transaction, BOOLEAN wait);
  NTSTATUS(NTAPI* ZwRollbackTransaction)(HANDLE transaction, BOOLEAN wait);
  NTSTATUS(NTAPI* RtlWow64EnableFsRedirectionEx)(ULONG disable, ULONG* previous);
  NTSTATUS(NTAPI* RtlAddMandatoryAce)
  (ACL* acl, ULONG revision, ULONG flags, PSID label, UCHAR type, ACCESS_MASK policy);
  NTSTATUS(NTAPI* ZwOpenKeyTransacted)
  (HANDLE* key, ACCESS_MASK access, const OBJECT_ATTRIBUTES* attributes, HANDLE transaction);
  NTSTATUS(NTAPI* ZwCreateKeyTransacted)
  (HANDLE* key, ACCESS_MASK access, const OBJECT_ATTRIBUTES* attributes, ULONG title_index,
   const UNICODE_STRING* key_class, ULONG options, HANDLE transaction, ULONG* disposition);
  NTSTATUS(NTAPI* ZwQueryDirectoryObject)
  (HANDLE directory, void* buffer, ULONG size, BOOLEAN single_entry, BOOLEAN restart, ULONG* context, ULONG* needed);
  ULONG(NTAPI* EtwEventRegister)(const GUID* provider, void* callback, void* context, ULONGLONG* registration);
  ULONG(NTAPI* EtwEventUnregister)(ULONGLONG registration);
  ULONG(NTAPI* EtwEventWrite)(ULONGLONG registration, const void* event, ULONG count, void* data);
  ULONG(NTAPI* EtwEventWriteEx)
  (ULONGLONG registration, const void* event, ULONGLONG filter, ULONG flags, const GUID* activity,
   const GUID* related_activity, ULONG count, void* data);
  BOOLEAN(NTAPI* RtlGetProductInfo)
  (DWORD major, DWORD minor, DWORD service_pack_major, DWORD service_pack_minor, DWORD* product_kind);
  NTSTATUS(NTAPI* ZwCancelIoFileEx)(HANDLE file, IO_STATUS_BLOCK* request, IO_STATUS_BLOCK* io_status);
  void*(NTAPI* RtlEncodePointer)(void* pointer);
  void*(NTAPI* RtlDecodePointer)(void* pointer);
};

const KivBasNtApi& BasNtApi();

// Fills the table, or replaces it. No other thread may be using it meanwhile.
KivBasResult BasLoadNtApi();

// Null when the module does not export the name.
void* BasFindExport(HMODULE module, const char* name);

template <typename Function>
void BasFindExport(HMODULE module, const char* name, Function*& entry) {
  entry = reinterpret_cast<Function*>(BasFindExport(module, name));
}

// Milliseconds since the system started; it wraps after 49 days.
uint32_t BasTickCount();
