#pragma once

// What the test modules have done, kept in the environment so that it outlives them.

#include <string>

#include "base/native/windows.h"

inline constexpr char kJournalVariable[] = "KIV_TEST_JOURNAL";
// While this one is set, KivModuleInit fails.
inline constexpr char kFailInitVariable[] = "KIV_TEST_FAIL_INIT";

inline std::string TakeJournal() {
  char text[1024] = {};
  GetEnvironmentVariableA(kJournalVariable, text, sizeof(text));
  SetEnvironmentVariableA(kJournalVariable, nullptr);
  return text;
}

inline void AddToJournal(const std::string& event) {
  const std::string before = TakeJournal();
  SetEnvironmentVariableA(kJournalVariable, (before.empty() ? event : before + ' ' + event).c_str());
}

inline bool MayOpen(const wchar_t* path, DWORD access) {
  const HANDLE file = CreateFileW(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  return file != INVALID_HANDLE_VALUE && CloseHandle(file);
}
