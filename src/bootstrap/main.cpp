#include "base/native/ntdll.h"
#include "base/object/scope_guard.h"
#include "bootstrap/setup_process.h"
#include "crash/handler.h"
#include "crash/log_sealing.h"
#include "formats/trust/openssl_library.h"
#include "log/library_search_warning.h"
#include "log/trace_failure.h"
#include "services/system_info_service.h"
#include "system/startup/base_init.h"
#include "system/startup/framework.h"
#include "system/startup/library_search.h"

namespace {

[[gnu::init_priority(kKivBasLibrarySearchPriority)]] const KivBasLibrarySearchRestriction library_search;
const KivBasFrameworkStatics framework_statics;
const KivFmwOpenSslLibrary openssl_library;

KivBasResult Run(KivBasStringView command_line) {
  KIV_TRY(KivBasStartFramework());
  const KivBasScopeGuard finish(BasFrameworkFinish);
  const KivFmwCrashHandler crash_handler(command_line);
  LogStart(kSealedSetupLog);

  const KivNamedLogger logger(L".FMW");
  uint32_t session = UINT32_MAX;
  (void)KivBasSystemInfoService().GetCurrentSessionId(session);
  KIV_TRACE_INFO(logger);
  KIV_TRACE_INFO(logger, BasCurrentProcessId(), session);
  KIV_TRACE_INFO(logger);
  LogWarnIfLibrarySearchOpen(logger, library_search.result());

  KIV_TRY_TRACED(logger, KivSetupProcess().Run(command_line));
  return BAS_OK;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, wchar_t* command_line, int /*show*/) {
  SetErrorMode(SEM_FAILCRITICALERRORS);
  return ToSigned(Run(command_line));
}
