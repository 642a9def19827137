// Writes what it was started with into the file that KIV_TEST_REPORT names. Given a startup event, it sets that and
// stays until KIV_TEST_RELEASE's named event is set.

#include <cstdlib>
#include <string>

#include "base/native/windows.h"

int wmain() {
  constexpr int kExitCode = 0x12345678;
  wchar_t directory[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, directory);
  const std::wstring report = std::wstring(GetCommandLineW()) + L'|' + directory;
  const HANDLE file = CreateFileW(_wgetenv(L"KIV_TEST_REPORT"), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, report.data(), report.size() * sizeof(wchar_t), &written, nullptr);
  CloseHandle(file);

  if (const wchar_t* started = _wgetenv(L"KIV_SYS_STARTUP_EVENT")) {
    const HANDLE release = OpenEventW(SYNCHRONIZE, FALSE, _wgetenv(L"KIV_TEST_RELEASE"));
    SetEvent(reinterpret_cast<HANDLE>(std::wcstoul(started, nullptr, 16)));
    WaitForSingleObject(release, INFINITE);
  }
  return kExitCode;
}
