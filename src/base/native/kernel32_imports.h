#pragma once

#include "base/native/windows.h"
#include "base/result.h"

// The entry points of kernel32 that are found by name; a missing one is null. Base initialisation fills the table, and
// from then on any thread reads it without a lock.
struct KivBasKernel32Imports {
  // Fills the table that BasKernel32 gives. It fails when kernel32 is not in the process: it is never loaded from here.
  static KivBasResult Load();

  bool IsLoaded() const { return module != nullptr; }

  HMODULE module;
  decltype(&::CopyFileW) CopyFileW;
  decltype(&::CopyFileA) CopyFileA;
  decltype(&::ReadFile) ReadFile;
  decltype(&::WriteFile) WriteFile;
  decltype(&::UnhandledExceptionFilter) UnhandledExceptionFilter;
  decltype(&::SetUnhandledExceptionFilter) SetUnhandledExceptionFilter;
  decltype(&::GlobalMemoryStatusEx) GlobalMemoryStatusEx;
  char*(WINAPI* GetEnvironmentStringsA)();
  decltype(&::GetEnvironmentStringsW) GetEnvironmentStringsW;
  decltype(&::FreeEnvironmentStringsA) FreeEnvironmentStringsA;
  decltype(&::FreeEnvironmentStringsW) FreeEnvironmentStringsW;
  decltype(&::CreateProcessW) CreateProcessW;
  decltype(&::CreateProcessA) CreateProcessA;
  decltype(&::DefineDosDeviceW) DefineDosDeviceW;
  decltype(&::DefineDosDeviceA) DefineDosDeviceA;
  decltype(&::GetACP) GetACP;
  decltype(&::FindResourceExA) FindResourceExA;
  decltype(&::FindResourceExW) FindResourceExW;
  decltype(&::SetDefaultDllDirectories) SetDefaultDllDirectories;  // Missing before Windows 8 without its update.
};

const KivBasKernel32Imports& BasKernel32();

// CreateProcessW through the table; BAS_E_NOT_AVAILABLE when the table lacks it.
KivBasResult KivBasCreateProcessW(const wchar_t* application, wchar_t* command_line,
                                  SECURITY_ATTRIBUTES* process_attributes, SECURITY_ATTRIBUTES* thread_attributes,
                                  BOOL inherit_handles, DWORD flags, void* environment, const wchar_t* directory,
                                  STARTUPINFOW* startup, PROCESS_INFORMATION* process);
