// What "/pck" downloads. It leaves its working folder and its last argument in C:\ran.txt, and ends with that argument.

#include <cstdio>
#include <cwchar>

#include "base/native/windows.h"

int wmain(int count, wchar_t** arguments) {
  wchar_t folder[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, folder);
  FILE* const file = std::fopen("C:\\ran.txt", "wb");
  std::fprintf(file, "%ls\n%ls\n", folder, arguments[count - 1]);
  std::fclose(file);
  return static_cast<int>(std::wcstoul(arguments[count - 1], nullptr, 0));
}
