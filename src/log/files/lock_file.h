#pragma once

#include "base/native/handle.h"
#include "base/text/string_view.h"

inline constexpr KivBasStringView kLogLockFileExtension = L".lock";

enum class KivLogLockMode { kShared, kExclusive };

// Locks a whole file without waiting: BAS_W_TIMEOUT when somebody else is in the way. The handle must be synchronous.
KivBasResult LogLockRange(HANDLE file, KivLogLockMode mode);
KivBasResult LogUnlockRange(HANDLE file);

// The companion of a rolling log file, on which the processes that write it agree who rolls. An appender owns it.
class KivLogLockFile {
 public:
  // Creates a missing file and never changes its content.
  KivBasResult Open(KivBasStringView path);
  KivBasResult Close() { return handle_.Close(); }

  bool IsOpen() const { return handle_.IsValid(); }
  HANDLE handle() const { return handle_.Get(); }

 private:
  KivBasHandle handle_;
};

// The right to roll, until the end of the scope.
class KivLogRollLock {
 public:
  explicit KivLogRollLock(const KivLogLockFile& file) : file_(file) {}
  KivLogRollLock(const KivLogRollLock&) = delete;
  KivLogRollLock& operator=(const KivLogRollLock&) = delete;
  ~KivLogRollLock();

  // Also true on a file system without locks, where the files would otherwise never roll.
  bool TryAcquire();

 private:
  const KivLogLockFile& file_;
  bool locked_ = false;
};
