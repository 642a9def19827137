// Saves its argument as the package parameter, or prints the stored one. The exit code is the result.

#include <cstdio>

#include "base/text/string.h"
#include "engine/prepare/storage_access.h"
#include "formats/trust/openssl_library.h"
#include "system/startup/framework.h"

namespace {

const KivBasFrameworkStatics framework_statics;
const KivFmwOpenSslLibrary openssl;

KivBasResult Run(const wchar_t* package) {
  KIV_TRY(KivBasStartFramework());
  KivBasRefPtr<KivFmwStorageAccess> access;
  KIV_TRY(SetupCreateStorageAccess(access));
  if (package) return access->Save(package);

  KivBasString stored;
  KivBasStringA printed;
  KIV_TRY(access->Load(stored));
  KIV_TRY(printed.AssignUtf8FromWide(stored));
  std::fputs(printed.CStr(), stdout);
  return BAS_OK;
}

}  // namespace

int wmain(int count, wchar_t** arguments) { return ToSigned(Run(count > 1 ? arguments[1] : nullptr)); }
