#include "base/native/kernel32_imports.h"

#include "base/native/nt_api.h"

namespace {

constinit KivBasKernel32Imports imports{};

}  // namespace

const KivBasKernel32Imports& BasKernel32() { return imports; }

KivBasResult KivBasKernel32Imports::Load() {
  UNICODE_STRING name;
  RtlInitUnicodeString(&name, L"kernel32.dll");
  HMODULE kernel32 = nullptr;
  KIV_TRY(NtResult(LdrGetDllHandle(nullptr, nullptr, &name, &kernel32)));

  imports.module = kernel32;
  BasFindExport(kernel32, "CopyFileW", imports.CopyFileW);
  BasFindExport(kernel32, "CopyFileA", imports.CopyFileA);
  BasFindExport(kernel32, "ReadFile", imports.ReadFile);
  BasFindExport(kernel32, "WriteFile", imports.WriteFile);
  BasFindExport(kernel32, "UnhandledExceptionFilter", imports.UnhandledExceptionFilter);
  BasFindExport(kernel32, "SetUnhandledExceptionFilter", imports.SetUnhandledExceptionFilter);
  BasFindExport(kernel32, "GlobalMemoryStatusEx", imports.GlobalMemoryStatusEx);
  BasFindExport(kernel32, "GetEnvironmentStringsA", imports.GetEnvironmentStringsA);
  BasFindExport(kernel32, "GetEnvironmentStringsW", imports.GetEnvironmentStringsW);
  BasFindExport(kernel32, "FreeEnvironmentStringsA", imports.FreeEnvironmentStringsA);
  BasFindExport(kernel32, "FreeEnvironmentStringsW", imports.FreeEnvironmentStringsW);
  BasFindExport(kernel32, "CreateProcessW", imports.CreateProcessW);
  BasFindExport(kernel32, "CreateProcessA", imports.CreateProcessA);
  BasFindExport(kernel32, "DefineDosDeviceW", imports.DefineDosDeviceW);
  BasFindExport(kernel32, "DefineDosDeviceA", imports.DefineDosDeviceA);
  BasFindExport(kernel32, "GetACP", imports.GetACP);
  BasFindExport(kernel32, "FindResourceExA", imports.FindResourceExA);
  BasFindExport(kernel32, "FindResourceExW", imports.FindResourceExW);
  BasFindExport(kernel32, "SetDefaultDllDirectories", imports.SetDefaultDllDirectories);
  return BAS_OK;
}

KivBasResult KivBasCreateProcessW(const wchar_t* application, wchar_t* command_line,
                                  SECURITY_ATTRIBUTES* process_attributes, SECURITY_ATTRIBUTES* thread_attributes,
                                  BOOL inherit_handles, DWORD flags, void* environment, const wchar_t* directory,
                                  STARTUPINFOW* startup, PROCESS_INFORMATION* process) {
  if (!imports.CreateProcessW) return BAS_E_NOT_AVAILABLE;
  const BOOL created = imports.CreateProcessW(application, command_line, process_attributes, thread_attributes,
                                              inherit_handles, flags, environment, directory, startup, process);
  return created ? BAS_OK : KivBasLastError();
}
