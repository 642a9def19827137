#include "support/log_file.h"

#include <cstdio>

#include "support/win32.h"

void LogFile::Write(std::string_view line) const {
  if (path_.empty()) return;
  const UniqueHandle file = OwnFile(CreateFileW(path_.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return;
  SYSTEMTIME now;
  GetSystemTime(&now);
  char time[48];
  std::snprintf(time, sizeof(time), "[%04d-%02d-%02d %02d:%02d:%02d] ", now.wYear, now.wMonth, now.wDay, now.wHour,
                now.wMinute, now.wSecond);
  const std::string text = time + std::string(line) + "\r\n";
  DWORD written = 0;
  WriteFile(file.get(), text.data(), text.size(), &written, nullptr);
}
