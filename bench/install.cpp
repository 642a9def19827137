// The yardstick of install.py: for each pair of folders copies the first one's files into the second, and prints the
// seconds that it all took. With /flush first, each copy that replaced a file is flushed to the disk before the next.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "base/native/windows.h"

namespace {

bool Flush(const std::filesystem::path& file) {
  const HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool flushed = FlushFileBuffers(handle);
  CloseHandle(handle);
  return flushed;
}

}  // namespace

int wmain(int count, wchar_t** arguments) {
  const bool flush = count > 1 && std::wstring_view(arguments[1]) == L"/flush";
  const auto start = std::chrono::steady_clock::now();
  for (int index = flush ? 2 : 1; index + 1 < count; index += 2) {
    const std::filesystem::path target = arguments[index + 1];
    std::filesystem::create_directories(target);
    for (const auto& entry : std::filesystem::directory_iterator(arguments[index])) {
      const std::filesystem::path copy = target / entry.path().filename();
      const bool replaces = flush && std::filesystem::exists(copy);
      if (!CopyFileW(entry.path().c_str(), copy.c_str(), FALSE)) return 1;
      if (replaces && !Flush(copy)) return 1;
    }
  }
  std::printf("%f\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  return 0;
}
