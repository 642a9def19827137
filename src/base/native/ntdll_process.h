#pragma once

// The native calls on processes, their memory and their environment.

#include "base/native/ntdll.h"

enum PROCESSINFOCLASS : ULONG {
  ProcessBasicInformation = 0,
  ProcessDeviceMap = 23,
  ProcessSessionInformation = 24,
  ProcessWow64Information = 26,
  ProcessImageFileName = 27,
};

struct PROCESS_BASIC_INFORMATION {
  NTSTATUS ExitStatus;
  PEB* PebBaseAddress;
  ULONG_PTR AffinityMask;
  LONG BasePriority;
  ULONG_PTR UniqueProcessId;
  ULONG_PTR InheritedFromUniqueProcessId;
};

// Bit 0 of the map and the first type are drive A.
struct PROCESS_DEVICEMAP_INFORMATION {
  ULONG DriveMap;
  BYTE DriveType[32];
};

enum MEMORY_INFORMATION_CLASS : ULONG { MemoryBasicInformation = 0, MemorySectionName = 2 };

struct RTL_USER_PROCESS_INFORMATION {
  ULONG Length = sizeof(RTL_USER_PROCESS_INFORMATION);
  HANDLE Process;
  HANDLE Thread;
  CLIENT_ID ClientId;
  ULONG ImageInformation[12];
};

extern "C" {

NTSTATUS NTAPI ZwOpenProcess(HANDLE* process, ACCESS_MASK access, const OBJECT_ATTRIBUTES* attributes,
                             const CLIENT_ID* client);
NTSTATUS NTAPI ZwQueryInformationProcess(HANDLE process, PROCESSINFOCLASS kind, void* buffer, ULONG size,
                                         ULONG* needed);
NTSTATUS NTAPI ZwReadVirtualMemory(HANDLE process, const void* address, void* buffer, SIZE_T size, SIZE_T* done);
NTSTATUS NTAPI ZwQueryVirtualMemory(HANDLE process, const void* address, MEMORY_INFORMATION_CLASS kind, void* buffer,
                                    SIZE_T size, SIZE_T* needed);

NTSTATUS NTAPI RtlQueryEnvironmentVariable_U(const wchar_t* environment, const UNICODE_STRING* name,
                                             UNICODE_STRING* value);
NTSTATUS NTAPI RtlExpandEnvironmentStrings_U(const wchar_t* environment, const UNICODE_STRING* text,
                                             UNICODE_STRING* expanded, ULONG* needed);

void NTAPI RtlAcquirePebLock();
void NTAPI RtlReleasePebLock();
NTSTATUS NTAPI RtlCreateProcessParameters(RTL_USER_PROCESS_PARAMETERS** parameters, const UNICODE_STRING* image,
                                          const UNICODE_STRING* dll_path, const UNICODE_STRING* directory,
                                          const UNICODE_STRING* command_line, wchar_t* environment,
                                          const UNICODE_STRING* title, const UNICODE_STRING* desktop,
                                          const UNICODE_STRING* shell, const UNICODE_STRING* runtime_data);
void NTAPI RtlDestroyProcessParameters(RTL_USER_PROCESS_PARAMETERS* parameters);
NTSTATUS NTAPI RtlCreateUserProcess(const UNICODE_STRING* image, ULONG attributes,
                                    RTL_USER_PROCESS_PARAMETERS* parameters, void* process_security,
                                    void* thread_security, HANDLE parent, BOOLEAN inherit_handles, HANDLE debug_port,
                                    HANDLE token, RTL_USER_PROCESS_INFORMATION* created);

}  // extern "C"

inline NTSTATUS BasOpenProcess(uint32_t process_id, ACCESS_MASK access, HANDLE* process) {
  const OBJECT_ATTRIBUTES attributes{.Attributes = 0};
  const CLIENT_ID client{reinterpret_cast<HANDLE>(process_id), nullptr};
  return ZwOpenProcess(process, access, &attributes, &client);
}
