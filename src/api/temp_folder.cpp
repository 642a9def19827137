#include "api/temp_folder.h"

#include "base/paths/path_combine.h"
#include "system/files/temp_names.h"

namespace {

KivBasResult GetFolder(KivBasStringView prefix, KivBasStringBuffer folder) {
  KIV_TRY(KivBasGetTempDirectoryToBuffer(folder));
  KIV_TRY(KivBasPathAppendComponent(prefix, folder));
  return folder.Append(L"2cd25579-8334-42dd-901a-6c98f5133bca");
}

}  // namespace

KivBasResult KivSetupGetTempFolder(KivBasStringBuffer folder) { return GetFolder(L"KivSetup_", folder); }

KivBasResult KivSetupGetCleanupFolder(KivBasStringBuffer folder) { return GetFolder(L"KivClean_", folder); }
