#include "log/files/lock_file.h"

#include "base/native/ntdll_files.h"
#include "log/files/shared_file.h"
#include "log/results.h"

namespace {

constexpr DWORD kLengthLow = 0xFFFFFFFF;
constexpr DWORD kLengthHigh = 0x7FFFFFFF;

}  // namespace

KivBasResult LogLockRange(HANDLE file, KivLogLockMode mode) {
  const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (mode == KivLogLockMode::kExclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
  OVERLAPPED start{};
  if (LockFileEx(file, flags, 0, kLengthLow, kLengthHigh, &start)) return BAS_OK;
  return GetLastError() == ERROR_LOCK_VIOLATION ? BAS_W_TIMEOUT : KivBasLastError();
}

KivBasResult LogUnlockRange(HANDLE file) {
  OVERLAPPED start{};
  return UnlockFileEx(file, 0, kLengthLow, kLengthHigh, &start) ? BAS_OK : KivBasLastError();
}

KivBasResult KivLogLockFile::Open(KivBasStringView path) {
  return LogOpenSharedFile(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ_WRITE, handle_);
}

KivLogRollLock::~KivLogRollLock() {
  if (locked_) (void)LogUnlockRange(file_.handle());
}

bool KivLogRollLock::TryAcquire() {
  const KivBasResult result = LogLockRange(file_.handle(), KivLogLockMode::kExclusive);
  locked_ = Succeeded(result);
  return locked_ || result == BAS_E_NOT_SUPPORTED || result == BAS_E_INVALID_OPERATION ||
         result == LOG_E_LOCKING_UNAVAILABLE;
}
