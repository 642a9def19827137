// Prints a line and then ends as its argument says: "crash", "hang", or with that exit code.

#include <cstdio>
#include <cwchar>
#include <string_view>

#include "base/native/windows.h"

int wmain(int, wchar_t** arguments) {
  const std::wstring_view ending = arguments[1];
  puts("last words");
  fflush(stdout);
  if (ending == L"crash") RaiseException(STATUS_ACCESS_VIOLATION, EXCEPTION_NONCONTINUABLE, 0, nullptr);
  if (ending == L"hang") Sleep(INFINITE);
  return static_cast<int>(wcstoul(arguments[1], nullptr, 0));
}
