#pragma once

#include "base/result.h"
#include "base/text/string_view.h"

class KivLogger;
struct KivLogRecord;

// What loggers hand their records to, and appenders their rolled files. It outlives both; any thread may call it.
class KivLogRecordHandler {
 public:
  virtual KivBasResult HandleRecord(KivLogger& logger, KivLogRecord& record) = 0;

  // Has the rolled files that belong to this log file compressed.
  virtual KivBasResult RegisterLogFile(KivBasStringView path) = 0;

  // Notes the folder of a loaded configuration file.
  virtual KivBasResult WatchFolder(KivBasStringView folder) = 0;

 protected:
  ~KivLogRecordHandler() = default;
};
