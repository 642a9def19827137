// A module that brings down whoever asks it for an object, in the way that the variable CRASH names.

#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "base/sync/thread.h"
#include "system/startup/framework.h"
#include "system/startup/module_entry.h"

namespace {

const KivBasFrameworkStatics framework_statics;

class FaultingThread final : public KivBasSyncThread {
  uint32_t Run() override { __builtin_trap(); }
};

}  // namespace

KIV_MODULE_ENTRY_POINTS()

extern "C" KivBasResult GetKivObject(GUID /*class_id*/, void** /*object*/) {
  const char* variable = getenv("CRASH");
  const std::string_view way = variable ? variable : "fault";
  if (way == "throw") throw std::runtime_error("nobody catches this");
  if (way == "heap") RaiseException(0xC0000374, EXCEPTION_NONCONTINUABLE, 0, nullptr);
  if (way == "thread") {
    FaultingThread thread;
    KIV_TRY(thread.Start());
    return thread.Stop();
  }
  __builtin_trap();
}
