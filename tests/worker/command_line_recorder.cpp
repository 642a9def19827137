// Stands in for the clean-up: writes its current folder and then its options beside itself, in UTF-16, and does nothing
// else.

#include <windows.h>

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
  return !MoveFileW(partial.c_str(), (path + std::wstring(L".options")).c_str());
}
