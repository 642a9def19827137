// Starts the program that its argument names with the command line that it reads, one line of UTF-8, so that nothing
// quotes the options on the way. Ends with the program's exit code.

#include <iostream>
#include <string>

#include "base/native/windows.h"

int wmain(int count, wchar_t** arguments) {
  if (count != 2) return 1;
  std::string options;
  std::getline(std::cin, options);
  std::wstring line(MultiByteToWideChar(CP_UTF8, 0, options.data(), static_cast<int>(options.size()), nullptr, 0), 0);
  MultiByteToWideChar(CP_UTF8, 0, options.data(), static_cast<int>(options.size()), line.data(),
                      static_cast<int>(line.size()));
  line = L"\"" + std::wstring(arguments[1]) + L"\" " + line;

  STARTUPINFOW startup{.cb = sizeof startup};
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(arguments[1], line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return 2;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}
