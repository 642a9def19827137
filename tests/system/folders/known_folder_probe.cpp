// known_folder_probe filled|unfilled ID: prints a known folder, with or without the table's first fill. The exit code
// is the result.

#include <cstdio>
#include <cwchar>

#include "base/text/string.h"
#include "system/folders/known_folders.h"
#include "system/startup/base_init.h"
#include "system/startup/framework.h"

namespace {

KivBasResult Run(KivBasStringView table, KivBasFolderId id) {
  KIV_TRY(table == L"filled" ? KivBasStartFramework() : BasFrameworkInit());
  KivBasString path;
  KIV_TRY(KivBasGetKnownFolder(id, path));
  std::printf("%ls", path.CStr());
  return BAS_OK;
}

}  // namespace

int wmain(int, wchar_t** arguments) {
  return ToSigned(Run(arguments[1], KivBasFolderId(std::wcstoul(arguments[2], nullptr, 10))));
}
