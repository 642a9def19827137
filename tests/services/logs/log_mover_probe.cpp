// Packs the logs of all users into the cabinet that its first argument names, as the worker does when it is asked
// to, and prints each warning that the packing traced, then the result, one a line.

#include <cstdio>
#include <cwchar>

#include "log/core/logger.h"
#include "log/core/record.h"
#include "log/core/record_handler.h"
#include "services/log_mover.h"
#include "system/startup/base_init.h"

namespace {

class WarningPrinter final : public KivLogRecordHandler {
 public:
  KivBasResult HandleRecord(KivLogger&, KivLogRecord& record) override {
    if (record.origin.level == KivLogLevel::kWarn) std::printf("%ls\n", record.message.CStr());
    return BAS_OK;
  }
  KivBasResult RegisterLogFile(KivBasStringView) override { return BAS_OK; }
  KivBasResult WatchFolder(KivBasStringView) override { return BAS_OK; }
};

}  // namespace

int wmain(int count, wchar_t** arguments) {
  if (Failed(BasFrameworkInit()) || count < 2) return 1;
  WarningPrinter printer;
  KivLogger logger;
  if (Failed(logger.SetName(printer, L"mover"))) return 1;
  logger.SetLevel(KivLogLevel::kWarn);
  const uint32_t selection = kSelectSetupLogs | kSelectProductLogs;
  const KivBasResult result = KivSetupLogMover(KivNamedLogger(&logger)).Collect(selection, arguments[1]);
  std::printf("%08x\n", ToUnsigned(result));
  return 0;
}
