// install_path_probe PATH - The exit code is what the install-path check answers for the path.

#include "engine/products/install_path.h"
#include "system/startup/base_init.h"

namespace {

KivBasResult Run(const wchar_t* path) {
  KIV_TRY(BasFrameworkInit());
  return SetupValidateInstallPath(path);
}

}  // namespace

int wmain(int count, wchar_t** arguments) { return ToSigned(count < 2 ? BAS_E_INVALIDARG : Run(arguments[1])); }
