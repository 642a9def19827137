// Stands in for the clean-up, or a newer bootstrap: writes its current folder and then its options beside itself, in
// UTF-16, and answers the startup event that a bootstrap that waits for it passes.

#include <windows.h>

#include <cstdlib>
#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, wchar_t* options, int) {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  wchar_t folder[MAX_PATH];
  const DWORD folder_length = GetCurrentDirectoryW(MAX_PATH, folder);
  const HANDLE folder_file =
      CreateFileW((path + std::wstring(L".folder")).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(folder_file, folder, folder_length * sizeof(wchar_t), &written, nullptr);
  CloseHandle(folder_file);

  const std::wstring partial = path + std::wstring(L".partial");
  const HANDLE file = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  WriteFile(file, options, wcslen(options) * sizeof(wchar_t), &written, nullptr);
  CloseHandle(file);
  const bool moved = MoveFileW(partial.c_str(), (path + std::wstring(L".options")).c_str());
  if (const wchar_t* answered = _wgetenv(L"KIV_SYS_STARTUP_EVENT"))
    SetEvent(reinterpret_cast<HANDLE>(std::wcstoul(answered, nullptr, 16)));
  return !moved;
}
