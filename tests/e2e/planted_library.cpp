// What someone who cannot elevate might leave beside a program under the name of a library of Windows. Its start-up
// code notes which program loaded it, in a file beside itself named after it with ".ran" added. It exports nothing;
// Wine binds what a program imports from it to stubs.

#include "base/native/windows.h"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void* /*reserved*/) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  wchar_t marker[MAX_PATH + 8];
  wchar_t program[MAX_PATH];
  const DWORD length = GetModuleFileNameW(instance, marker, MAX_PATH);
  const DWORD program_length = GetModuleFileNameW(nullptr, program, MAX_PATH);
  if (length == 0 || length >= MAX_PATH || program_length >= MAX_PATH) return FALSE;
  lstrcatW(marker, L".ran");
  const HANDLE file = CreateFileW(marker, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FALSE;
  DWORD written = 0;
  WriteFile(file, program, program_length * sizeof(wchar_t), &written, nullptr);
  WriteFile(file, L"\n", sizeof(wchar_t), &written, nullptr);
  CloseHandle(file);
  return TRUE;
}
