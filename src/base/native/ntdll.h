#pragma once

// The core of the native API, declared here because the SDK's winternl.h is too thin (never include that one). The
// ntdll_*.h headers beside this one add the calls of one area each; nt_api.h has those that a system may lack.

#include <cstddef>
#include <cstdint>

#include "base/native/windows.h"
#include "base/result.h"

using NTSTATUS = LONG;

// Keeps the SDK's security headers from declaring the counted strings a second time.
#define __UNICODE_STRING_DEFINED
#define __STRING_DEFINED

// Lengths are in bytes and leave out any terminating NUL.
struct UNICODE_STRING {
  USHORT Length;
  USHORT MaximumLength;
  wchar_t* Buffer;
};
using PUNICODE_STRING = UNICODE_STRING*;

struct ANSI_STRING {
  USHORT Length;
  USHORT MaximumLength;
  char* Buffer;
};
using OEM_STRING = ANSI_STRING;

inline constexpr ULONG OBJ_INHERIT = 0x002;
inline constexpr ULONG OBJ_CASE_INSENSITIVE = 0x040;
inline constexpr ULONG OBJ_OPENIF = 0x080;
inline constexpr ULONG OBJ_OPENLINK = 0x100;
inline constexpr ULONG OBJ_KERNEL_HANDLE = 0x200;

// Fill it with designated initialisers: OBJECT_ATTRIBUTES attributes{.ObjectName = &name};
struct OBJECT_ATTRIBUTES {
  ULONG Length = sizeof(OBJECT_ATTRIBUTES);
  HANDLE RootDirectory = nullptr;
  const UNICODE_STRING* ObjectName = nullptr;
  ULONG Attributes = OBJ_CASE_INSENSITIVE | OBJ_KERNEL_HANDLE;
  const void* SecurityDescriptor = nullptr;
  const void* SecurityQualityOfService = nullptr;
};

struct IO_STATUS_BLOCK {
  NTSTATUS Status;
  ULONG_PTR Information;
};
using PIO_APC_ROUTINE = void(NTAPI*)(void* context, IO_STATUS_BLOCK* io_status, ULONG reserved);

struct CLIENT_ID {
  HANDLE UniqueProcess;
  HANDLE UniqueThread;
};

struct CURDIR {
  UNICODE_STRING DosPath;
  HANDLE Handle;
};

// This and the next four structures are only the leading parts of what the system keeps.
struct RTL_USER_PROCESS_PARAMETERS {
  ULONG MaximumLength;
  ULONG Length;
  ULONG Flags;
  ULONG DebugFlags;
  HANDLE ConsoleHandle;
  ULONG ConsoleFlags;
  HANDLE StandardInput;
  HANDLE StandardOutput;
  HANDLE StandardError;
  CURDIR CurrentDirectory;
  UNICODE_STRING DllPath;
  UNICODE_STRING ImagePathName;
  UNICODE_STRING CommandLine;
  wchar_t* Environment;
  ULONG StartingX;
  ULONG StartingY;
  ULONG CountX;
  ULONG CountY;
  ULONG CountCharsX;
  ULONG CountCharsY;
  ULONG FillAttribute;
  ULONG WindowFlags;
  ULONG ShowWindowFlags;
  UNICODE_STRING WindowTitle;
  UNICODE_STRING DesktopInfo;
  UNICODE_STRING ShellInfo;
  UNICODE_STRING RuntimeData;
};

struct LDR_DATA_TABLE_ENTRY {
  LIST_ENTRY InLoadOrderLinks;
  LIST_ENTRY InMemoryOrderLinks;
  LIST_ENTRY InInitializationOrderLinks;
  void* DllBase;
  void* EntryPoint;
  ULONG SizeOfImage;
  UNICODE_STRING FullDllName;
  UNICODE_STRING BaseDllName;
};

struct PEB_LDR_DATA {
  ULONG Length;
  BOOLEAN Initialized;
  HANDLE SsHandle;
  LIST_ENTRY InLoadOrderModuleList;
  LIST_ENTRY InMemoryOrderModuleList;
  LIST_ENTRY InInitializationOrderModuleList;
};

struct PEB {
  BOOLEAN InheritedAddressSpace;
  BOOLEAN ReadImageFileExecOptions;
  BOOLEAN BeingDebugged;
  BOOLEAN BitField;
  HANDLE Mutant;
  void* ImageBaseAddress;
  PEB_LDR_DATA* Ldr;
  RTL_USER_PROCESS_PARAMETERS* ProcessParameters;
  void* SubSystemData;
  HANDLE ProcessHeap;
  BYTE Reserved1[0x84];
  RTL_CRITICAL_SECTION* LoaderLock;
  ULONG OSMajorVersion;
  ULONG OSMinorVersion;
  USHORT OSBuildNumber;
  USHORT OSCSDVersion;
  BYTE Reserved2[0x124];
  ULONG SessionId;
};
static_assert(offsetof(PEB, OSBuildNumber) == 0xAC && offsetof(PEB, SessionId) == 0x1D4);

struct TEB {
  NT_TIB NtTib;
  void* EnvironmentPointer;
  CLIENT_ID ClientId;
  void* ActiveRpcHandle;
  void* ThreadLocalStoragePointer;
  PEB* ProcessEnvironmentBlock;
  ULONG LastErrorValue;
};

struct KUSER_SHARED_DATA {
  volatile ULONG TickCountLowDeprecated;
  ULONG TickCountMultiplier;
  BYTE Reserved1[0x28];
  wchar_t NtSystemRoot[MAX_PATH];
  BYTE Reserved2[0x2C];
  ULONG NtProductType;
  BYTE Reserved3[4];
  ULONG NtMajorVersion;
  ULONG NtMinorVersion;
  BYTE Reserved4[0x5C];
  ULONG SuiteMask;
  BYTE Reserved5[0x4C];
  volatile ULONGLONG TickCountQuad;
};
static_assert(offsetof(KUSER_SHARED_DATA, NtProductType) == 0x264 && offsetof(KUSER_SHARED_DATA, SuiteMask) == 0x2D0 &&
              offsetof(KUSER_SHARED_DATA, TickCountQuad) == 0x320);

enum EVENT_TYPE : ULONG { NotificationEvent, SynchronizationEvent };
enum WAIT_TYPE : ULONG { WaitAllObjects, WaitAnyObject };

enum SYSTEM_INFORMATION_CLASS : ULONG {
  SystemBasicInformation = 0,
  SystemProcessorInformation = 1,
  SystemTimeOfDayInformation = 3,
  SystemProcessInformation = 5,
};

struct SYSTEM_BASIC_INFORMATION {
  ULONG Reserved;
  ULONG TimerResolution;
  ULONG PageSize;
  ULONG NumberOfPhysicalPages;
  ULONG LowestPhysicalPageNumber;
  ULONG HighestPhysicalPageNumber;
  ULONG AllocationGranularity;
  ULONG_PTR MinimumUserModeAddress;
  ULONG_PTR MaximumUserModeAddress;
  ULONG_PTR ActiveProcessorsAffinityMask;
  signed char NumberOfProcessors;
};

struct SYSTEM_PROCESSOR_INFORMATION {
  USHORT ProcessorArchitecture;
  USHORT ProcessorLevel;
  USHORT ProcessorRevision;
  USHORT MaximumProcessors;
  ULONG ProcessorFeatureBits;
};

enum THREADINFOCLASS : ULONG { ThreadBasicInformation = 0, ThreadImpersonationToken = 5 };

struct THREAD_BASIC_INFORMATION {
  NTSTATUS ExitStatus;
  TEB* TebBaseAddress;
  CLIENT_ID ClientId;
  ULONG_PTR AffinityMask;
  LONG Priority;
  LONG BasePriority;
};

extern "C" {

ULONG NTAPI RtlNtStatusToDosError(NTSTATUS status);

void* NTAPI RtlAllocateHeap(HANDLE heap, ULONG flags, SIZE_T size);
void* NTAPI RtlReAllocateHeap(HANDLE heap, ULONG flags, void* block, SIZE_T size);
BOOLEAN NTAPI RtlFreeHeap(HANDLE heap, ULONG flags, void* block);

void NTAPI RtlInitAnsiString(ANSI_STRING* string, const char* text);
void NTAPI RtlInitUnicodeString(UNICODE_STRING* string, const wchar_t* text);
BOOLEAN NTAPI RtlCreateUnicodeString(UNICODE_STRING* string, const wchar_t* text);
void NTAPI RtlFreeUnicodeString(UNICODE_STRING* string);
wchar_t NTAPI RtlUpcaseUnicodeChar(wchar_t character);
NTSTATUS NTAPI RtlUpcaseUnicodeString(UNICODE_STRING* out, const UNICODE_STRING* in, BOOLEAN allocate);
NTSTATUS NTAPI RtlDowncaseUnicodeString(UNICODE_STRING* out, const UNICODE_STRING* in, BOOLEAN allocate);

NTSTATUS NTAPI LdrLoadDll(const wchar_t* search_path, ULONG* flags, const UNICODE_STRING* name, HMODULE* module);
NTSTATUS NTAPI LdrUnloadDll(HMODULE module);
NTSTATUS NTAPI LdrGetDllHandle(const wchar_t* search_path, ULONG* flags, const UNICODE_STRING* name, HMODULE* module);
NTSTATUS NTAPI LdrGetProcedureAddress(HMODULE module, const ANSI_STRING* name, ULONG ordinal, void** address);
void NTAPI LdrShutdownThread();

NTSTATUS NTAPI ZwClose(HANDLE handle);
NTSTATUS NTAPI ZwDuplicateObject(HANDLE source_process, HANDLE source, HANDLE target_process, HANDLE* target,
                                 ACCESS_MASK access, ULONG attributes, ULONG options);

// Its answer is a counted string followed by its characters.
enum OBJECT_INFORMATION_CLASS : ULONG { ObjectNameInformation = 1 };
NTSTATUS NTAPI ZwQueryObject(HANDLE handle, OBJECT_INFORMATION_CLASS kind, void* buffer, ULONG size, ULONG* needed);

NTSTATUS NTAPI ZwDelayExecution(BOOLEAN alertable, const LARGE_INTEGER* interval);
NTSTATUS NTAPI ZwWaitForSingleObject(HANDLE handle, BOOLEAN alertable, const LARGE_INTEGER* timeout);
NTSTATUS NTAPI ZwWaitForMultipleObjects(ULONG count, const HANDLE* handles, WAIT_TYPE type, BOOLEAN alertable,
                                        const LARGE_INTEGER* timeout);

NTSTATUS NTAPI ZwCreateEvent(HANDLE* event, ACCESS_MASK access, const OBJECT_ATTRIBUTES* attributes, EVENT_TYPE type,
                             BOOLEAN signalled);
NTSTATUS NTAPI ZwSetEvent(HANDLE event, LONG* previous_state);
NTSTATUS NTAPI ZwResetEvent(HANDLE event, LONG* previous_state);
NTSTATUS NTAPI ZwCreateSemaphore(HANDLE* semaphore, ACCESS_MASK access, const OBJECT_ATTRIBUTES* attributes,
                                 LONG initial_count, LONG maximum_count);
NTSTATUS NTAPI ZwReleaseSemaphore(HANDLE semaphore, LONG count, LONG* previous_count);
NTSTATUS NTAPI ZwReleaseMutant(HANDLE mutant, LONG* previous_count);

NTSTATUS NTAPI RtlInitializeCriticalSection(RTL_CRITICAL_SECTION* section);
NTSTATUS NTAPI RtlDeleteCriticalSection(RTL_CRITICAL_SECTION* section);
NTSTATUS NTAPI RtlEnterCriticalSection(RTL_CRITICAL_SECTION* section);
NTSTATUS NTAPI RtlLeaveCriticalSection(RTL_CRITICAL_SECTION* section);

NTSTATUS NTAPI ZwResumeThread(HANDLE thread, ULONG* previous_suspend_count);
NTSTATUS NTAPI ZwTerminateThread(HANDLE thread, NTSTATUS exit_status);
NTSTATUS NTAPI ZwTerminateProcess(HANDLE process, NTSTATUS exit_status);
NTSTATUS NTAPI ZwQueryInformationThread(HANDLE thread, THREADINFOCLASS kind, void* buffer, ULONG size, ULONG* needed);
NTSTATUS NTAPI ZwSetInformationThread(HANDLE thread, THREADINFOCLASS kind, const void* buffer, ULONG size);

NTSTATUS NTAPI ZwQuerySystemInformation(SYSTEM_INFORMATION_CLASS kind, void* buffer, ULONG size, ULONG* needed);
NTSTATUS NTAPI ZwQuerySystemTime(LARGE_INTEGER* time);

}  // extern "C"

constexpr bool NtSuccess(NTSTATUS status) { return status >= 0; }

// BAS_OK for every status that is no failure: KIV_TRY(NtResult(ZwSetEvent(event, nullptr)));
inline KivBasResult NtResult(NTSTATUS status) { return NtSuccess(status) ? BAS_OK : KivBasResultFromNtStatus(status); }

inline HANDLE NtCurrentProcess() { return reinterpret_cast<HANDLE>(-1); }
inline HANDLE NtCurrentThread() { return reinterpret_cast<HANDLE>(-2); }

// Volatile, so that the compiler never carries one thread's block into code that runs on another.
inline TEB* BasCurrentTeb() {
  TEB* teb = nullptr;
  asm volatile("movl %%fs:0x18, %0" : "=r"(teb));
  return teb;
}

inline PEB* BasCurrentPeb() { return BasCurrentTeb()->ProcessEnvironmentBlock; }
inline HANDLE BasProcessHeap() { return BasCurrentPeb()->ProcessHeap; }
inline uint32_t BasCurrentProcessId() { return reinterpret_cast<uintptr_t>(BasCurrentTeb()->ClientId.UniqueProcess); }
inline uint32_t BasCurrentThreadId() { return reinterpret_cast<uintptr_t>(BasCurrentTeb()->ClientId.UniqueThread); }

inline const KUSER_SHARED_DATA& BasSharedUserData() {
  constexpr uintptr_t kAddress = 0x7FFE0000;
  return *reinterpret_cast<const KUSER_SHARED_DATA*>(kAddress);
}
