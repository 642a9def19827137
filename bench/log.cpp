// What a trace costs beyond the locked append that any shared log file needs.

#include <string>

#include "base/native/ntdll_files.h"
#include "bench/support/measure.h"
#include "log/deliverable.h"
#include "log/trace.h"
#include "system/folders/known_folders.h"
#include "system/startup/base_init.h"

namespace {

// Traces one line, reads it back from the log, and then times further traces against appending
// those same bytes to a second file under a lock. The yardstick therefore writes about as much per
// line as the logger does. Logging has to start before the first trace, and the line has to be
// read before the timed traces add more.
constexpr int kLines = 5000;

void Trace(const KivNamedLogger& logger, int number) {
  KIV_TRACE_ERROR(logger, BAS_E_ACCESS_DENIED, L"C:\\Program Files\\Kiv\\Suite\\kivservice.exe", number);
}

// Shares reading and writing, so that a file which another handle has open for either can still be
// opened.
HANDLE Open(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) Require(KivBasLastError());
  return file;
}

std::string ReadOnlyLine(const std::wstring& path) {
  // These leading bytes are left out of the yardstick's line: 203 bytes read give a line of 200.
  constexpr size_t kMarkSize = 3;
  std::string content(1024, '\0');
  DWORD size = 0;
  if (!ReadFile(Open(path), content.data(), content.size(), &size, nullptr) || size <= kMarkSize) Require(BAS_E_FAIL);
  return content.substr(kMarkSize, size - kMarkSize);
}

void AppendLocked(HANDLE file, const std::string& line) {
  OVERLAPPED far_away{};
  // The locked byte lies at offset 2^62, far past any content. Windows enforces such locks on
  // reads and writes, so one inside the text would get in their way.
  far_away.OffsetHigh = 0x40000000;
  // For the native write call, an offset of -1 means the end of the file, so no seek is needed.
  constexpr LARGE_INTEGER kEnd{.QuadPart = -1};
  IO_STATUS_BLOCK io_status{};
  if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &far_away)) Require(KivBasLastError());
  Require(NtResult(ZwWriteFile(file, nullptr, nullptr, nullptr, &io_status, line.data(), line.size(), &kEnd, nullptr)));
  if (!UnlockFileEx(file, 0, 1, 0, &far_away)) Require(KivBasLastError());
}

}  // namespace

int wmain() {
  Require(BasFrameworkInit());
  LogStart();
  KivBasString local;
  Require(KivBasGetKnownFolder(KivBasFolderId::kLocalAppData, local));
  const std::wstring folder = local.CStr() + std::wstring(L"\\KivSetupLog\\");

  const KivNamedLogger logger(L".BENCH");
  Trace(logger, 0);
  const std::string line = ReadOnlyLine(folder + L"setup.log");
  HANDLE bare = Open(folder + L"bare.log");

  const auto traces = [&] {
    for (int i = 0; i < kLines; ++i) Trace(logger, i);
  };
  const auto appends = [&] {
    for (int i = 0; i < kLines; ++i) AppendLocked(bare, line);
  };
  Compare("log: a trace / a bare locked append of its line", 1.5, traces, appends, 9);
  return 0;
}
