#pragma once

// The native calls, control codes and records of named pipes.

#include "base/native/ntdll_files.h"

inline constexpr ULONG FSCTL_PIPE_DISCONNECT = 0x110004;
inline constexpr ULONG FSCTL_PIPE_LISTEN = 0x110008;
inline constexpr ULONG FSCTL_PIPE_WAIT = 0x110018;
inline constexpr ULONG FSCTL_PIPE_IMPERSONATE = 0x11001C;

// A bit of the pipe type, known from Windows Vista on.
inline constexpr ULONG FILE_PIPE_REJECT_REMOTE_CLIENTS = 2;
inline constexpr ULONG FILE_PIPE_QUEUE_OPERATION = 0;
inline constexpr ULONG FILE_PIPE_UNLIMITED_INSTANCES = 0xFFFFFFFF;
inline constexpr ULONG FILE_PIPE_CLOSING_STATE = 4;

struct FILE_PIPE_INFORMATION {
  ULONG ReadMode;
  ULONG CompletionMode;
};

struct FILE_PIPE_LOCAL_INFORMATION {
  ULONG NamedPipeType;
  ULONG NamedPipeConfiguration;
  ULONG MaximumInstances;
  ULONG CurrentInstances;
  ULONG InboundQuota;
  ULONG ReadDataAvailable;
  ULONG OutboundQuota;
  ULONG WriteQuotaAvailable;
  ULONG NamedPipeState;
  ULONG NamedPipeEnd;
};

struct FILE_PIPE_WAIT_FOR_BUFFER {
  LARGE_INTEGER Timeout;
  ULONG NameLength;
  BOOLEAN TimeoutSpecified;
  wchar_t Name[1];
};

extern "C" NTSTATUS NTAPI ZwCreateNamedPipeFile(HANDLE* pipe, ACCESS_MASK access, const OBJECT_ATTRIBUTES* attributes,
                                                IO_STATUS_BLOCK* io_status, ULONG share, ULONG disposition,
                                                ULONG options, ULONG type, ULONG read_mode, ULONG completion_mode,
                                                ULONG max_instances, ULONG inbound_quota, ULONG outbound_quota,
                                                const LARGE_INTEGER* default_timeout);
