// The yardstick of install.py: for each pair of folders copies the first one's files into the second, and prints the
// seconds that it all took.

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "base/native/windows.h"

int wmain(int count, wchar_t** arguments) {
  const auto start = std::chrono::steady_clock::now();
  for (int index = 1; index + 1 < count; index += 2) {
    const std::filesystem::path target = arguments[index + 1];
    std::filesystem::create_directories(target);
    for (const auto& entry : std::filesystem::directory_iterator(arguments[index])) {
      if (!CopyFileW(entry.path().c_str(), (target / entry.path().filename()).c_str(), FALSE)) return 1;
    }
  }
  std::printf("%f\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  return 0;
}
