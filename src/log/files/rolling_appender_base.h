#pragma once

#include "log/files/file_appender_base.h"
#include "log/files/lock_file.h"

// A file appender that sets its file aside from time to time. Its lock file stays open from the first record until the
// appender is finished.
class KivLogRollingAppenderBase : public KivLogFileAppenderBase {
 protected:
  KivBasResult Finish() override {
    KIV_TRY(KivLogFileAppenderBase::Finish());
    return lock_file_.Close();
  }

  KivBasResult OpenLockFile(KivBasStringView log_path) {
    if (lock_file_.IsOpen()) return BAS_OK;
    KivBasString path;
    KIV_TRY(path.Concat(log_path, kLogLockFileExtension));
    return lock_file_.Open(path);
  }

  const KivLogLockFile& lock_file() const { return lock_file_; }

 private:
  KivLogLockFile lock_file_;
};
