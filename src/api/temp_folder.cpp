#include "api/temp_folder.h"

#include "base/paths/path_combine.h"
#include "system/files/temp_names.h"

KivBasResult KivSetupGetTempFolder(KivBasStringBuffer folder) {
  KIV_TRY(KivBasGetTempDirectoryToBuffer(folder));
  return KivBasPathAppendComponent(L"KivSetup_2cd25579-8334-42dd-901a-6c98f5133bca", folder);
}
