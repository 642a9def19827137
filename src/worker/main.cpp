/*
 * Starts the worker process: the statics are constructed first, then wWinMain brings up the
 * framework, the crash handler and the log, and runs the app. Its result becomes the exit code.
 */
#include "base/native/windows.h"
#include "base/object/scope_guard.h"
#include "crash/handler.h"
#include "formats/trust/openssl_library.h"
#include "log/deliverable.h"
#include "system/startup/base_init.h"
#include "system/startup/framework.h"
#include "system/startup/library_search.h"
#include "worker/app.h"

namespace {

// The priority has it constructed before the statics without one, so that the restriction is in
// place when they run.
[[gnu::init_priority(kKivBasLibrarySearchPriority)]] const KivBasLibrarySearchRestriction library_search;
const KivBasFrameworkStatics framework_statics;
const KivFmwOpenSslLibrary openssl_library;

constexpr KivLogDeliverable kWorkerLog{
    .component_name = L"WORKER",
    .public_configuration = KIV_LOG_FILE_CONFIGURATION("setupWorkerPublicFileAppender", "setup_worker_pub.log"),
    .private_configuration = KIV_LOG_FILE_CONFIGURATION("setupWorkerFileAppender", "setup_worker.log"),
    .links = KivLogLinks::kRefuse,
};

}  // namespace

int WINAPI wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, wchar_t* command_line, int /*show*/) {
  // Windows then shows no box for a critical error, which would hold the process until somebody
  // answered.
  SetErrorMode(SEM_FAILCRITICALERRORS);
  if (const KivBasResult started = KivBasStartFramework(); Failed(started)) return ToSigned(started);
  // Declared before the crash handler, so the framework is finished after the handler is gone.
  const KivBasScopeGuard finish(BasFrameworkFinish);
  const KivFmwCrashHandler crash_handler(command_line);
  LogStart(kWorkerLog);
  return ToSigned(KivSetupWorkerApp().Run(command_line, library_search.result()));
}
