// Packs the logs of all users into the cabinet that its first argument names, as the worker does when it is asked
// to, and prints the result.

#include <cstdio>
#include <cwchar>

#include "services/log_mover.h"
#include "system/startup/base_init.h"

int wmain(int count, wchar_t** arguments) {
  if (Failed(BasFrameworkInit()) || count < 2) return 1;
  const uint32_t selection = kSelectSetupLogs | kSelectProductLogs;
  std::printf("%08x\n", ToUnsigned(KivSetupLogMover(KivNamedLogger()).Collect(selection, arguments[1])));
  return 0;
}
