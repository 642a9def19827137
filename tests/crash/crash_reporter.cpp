// crash_reporter HOST PORT [FILE]: what "kivsetupx /crash" does, towards any host, while nobody can read the FILE.

#include <cwchar>

#include "base/native/handle.h"
#include "base/object/scope_guard.h"
#include "crash/reporter.h"
#include "formats/trust/openssl_library.h"
#include "system/startup/base_init.h"
#include "system/startup/framework.h"

namespace {

const KivBasFrameworkStatics framework_statics;
const KivFmwOpenSslLibrary openssl_library;

KivBasResult Report(const wchar_t* host, uint32_t port, const wchar_t* file) {
  KIV_TRY(KivBasStartFramework());
  const KivBasScopeGuard finish(BasFrameworkFinish);
  const KivBasHandle held(file ? CreateFileW(file, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr) : nullptr);
  return KivSetupCrashReporter(KivNamedLogger(L".PROCESS")).Run(host, port);
}

}  // namespace

int wmain(int /*count*/, wchar_t** arguments) {
  return ToSigned(Report(arguments[1], wcstoul(arguments[2], nullptr, 10), arguments[3]));
}
