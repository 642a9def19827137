#pragma once

// The one way in for Windows' declarations. Further SDK headers are included after it, in a block of their own.

#define WIN32_LEAN_AND_MEAN
#define WIN32_NO_STATUS
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#undef WIN32_NO_STATUS

#include <ntstatus.h>

typedef LONG NTSTATUS;

// These macros would rename our own operations. The system's functions are called by their names ending in W.
#undef CopyFile
#undef CreateDirectory
#undef CreateEvent
#undef CreateFile
#undef CreateMutex
#undef CreateProcess
#undef CreateWindow
#undef DeleteFile
#undef DispatchMessage
#undef ERROR
#undef FormatMessage
#undef GetClassName
#undef GetCommandLine
#undef GetComputerName
#undef GetCurrentDirectory
#undef GetCurrentTime
#undef GetEnvironmentVariable
#undef GetFileAttributes
#undef GetFreeSpace
#undef GetMessage
#undef GetObject
#undef GetTempPath
#undef GetUserName
#undef LoadLibrary
#undef LoadString
#undef LookupAccountSid
#undef MoveFile
#undef PostMessage
#undef RemoveDirectory
#undef ReplaceFile
#undef SendMessage
#undef SetEnvironmentVariable
#undef SetFileAttributes
#undef Yield
